/*
 * Checks the Transform maths and its cached world poses: the Euler angle convention, reparenting
 * with and without keeping the world pose, conversion between spaces, and cache refresh after
 * changes higher up. Expected values are either worked out by hand or recomposed from the local
 * values, so they do not depend on the cached result being tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "tests/engine/scene/SceneFixture.h"
#include "tests/support/ExpectNear.h"

using Engine::GameObject;
using Engine::Vector3;
using TestSupport::SceneFixture;

namespace {

using TestSupport::ExpectNear;

}  // namespace

TEST_F(SceneFixture, EulerAnglesFollowTheZXYOrderAndLeftHandedTurns) {
    auto* t = GameObject::Create("t")->GetTransform();
    struct Case {
        Vector3 euler, forward, up;
    };
    // The last row, traced: the pitch takes forward to -Y and up to +Z; the yaw about Y then
    // leaves forward alone and takes up to +X. Yawing first would give a different result.
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // yaw right: +Z turns to +X
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitch down: +Z turns to -Y
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll: +Y turns to -X
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},  // pitch first (X), then yaw (Y)
    };
    for (const auto& c : cases) {
        t->SetEulerAngles(c.euler);
        ExpectNear(t->Forward(), c.forward);
        ExpectNear(t->Up(), c.up);
        // At a pitch of 90 yaw and roll turn about the same axis, so many triples describe one
        // rotation; the one that was set must still come back.
        ExpectNear(t->EulerAngles(), c.euler, 1e-3f);
    }
}

TEST_F(SceneFixture, ReparentingKeepsOrResetsTheWorldPose) {
    auto* parent = GameObject::Create("p")->GetTransform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});

    auto* kept = GameObject::Create("kept")->GetTransform();
    kept->SetPosition({10, 0, 4});
    kept->SetParent(parent, true);
    ExpectNear(kept->Position(), {10, 0, 4});
    ExpectNear(kept->LocalPosition(), {-2, 0, 0});  // 4 m along world +Z is local -X at scale 2
    // The parent's scale is 2, so keeping a world scale of 1 means the local scale has become 0.5.
    ExpectNear(kept->LossyScale(), {1, 1, 1});

    auto* reset = GameObject::Create("reset")->GetTransform();
    reset->SetPosition({0, 0, 1});
    reset->SetParent(parent, false);
    ExpectNear(reset->LocalPosition(), {0, 0, 1});
    // The local pose is kept: (0, 0, 1) is scaled to 2, turned to +X and added to the parent's 10,
    // giving 12.
    ExpectNear(reset->Position(), {12, 0, 0});

    ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction is only rotated and keeps its length. The vector below is also scaled, and
    // neither takes the parent's position.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});

    // Parenting under a descendant is refused.
    parent->SetParent(kept);
    EXPECT_EQ(parent->Parent(), nullptr);
}

// World poses are cached; every way a pose can change under a grandchild that
// has already been read must show in its next read.
TEST_F(SceneFixture, ACachedWorldPoseFollowsEveryChangeAboveIt) {
    struct Case {
        const char* name;
        std::function<void(Engine::Transform* root, Engine::Transform* middle, Engine::Transform* other)> change;
    };
    const Case cases[] = {
        {"root moved", [](auto* root, auto*, auto*) { root->SetLocalPosition({0, 5, 0}); }},
        {"root turned by euler", [](auto* root, auto*, auto*) { root->SetEulerAngles({0, 90, 0}); }},
        {"middle turned in place", [](auto*, auto* middle, auto*) { middle->Rotate({0, 0, 45}); }},
        {"middle scaled", [](auto*, auto* middle, auto*) { middle->SetLocalScale({3, 1, 1}); }},
        {"middle moved in world space", [](auto*, auto* middle, auto*) { middle->SetPosition({-4, 0, 2}); }},
        {"middle reparented keeping locals", [](auto*, auto* middle, auto* other) { middle->SetParent(other, false); }},
        {"middle made a root", [](auto*, auto* middle, auto*) { middle->SetParent(nullptr, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = GameObject::Create("root")->GetTransform();
        auto* other = GameObject::Create("other")->GetTransform();
        other->SetLocalPosition({100, 0, 0});
        other->SetLocalEulerAngles({0, 0, 90});
        auto* middle = GameObject::Create("middle", root->GetGameObject())->GetTransform();
        auto* leaf = GameObject::Create("leaf", middle->GetGameObject())->GetTransform();
        root->SetLocalPosition({1, 2, 3});
        middle->SetLocalPosition({0, 1, 0});
        middle->SetLocalEulerAngles({30, 0, 0});
        leaf->SetLocalPosition({0, 0, 2});
        (void)leaf->Position();  // fills the caches of all three
        (void)leaf->Rotation();

        c.change(root, middle, other);
        // The pose composed from the local values by hand.
        Engine::Matrix4x4 expected(1.0f);
        // Walks upwards, multiplying each level on the left, so the result is parent * middle *
        // leaf. The parent is read after the change, so it may be root, other or null; root and
        // other have no parents, so the walk can stop there.
        for (const Engine::Transform* t : {leaf, middle, middle->Parent()}) {
            if (!t) continue;
            expected = glm::translate(Engine::Matrix4x4(1.0f), t->LocalPosition()) * glm::mat4_cast(t->LocalRotation()) *
                       glm::scale(Engine::Matrix4x4(1.0f), t->LocalScale()) * expected;
        }
        // Column 3 of the matrix is the position and column 2 the turned +Z axis, normalized below
        // to drop any scale.
        ExpectNear(leaf->Position(), Vector3(expected[3]), 1e-4f);
        ExpectNear(leaf->Forward(), glm::normalize(Vector3(expected[2])), 1e-4f);
        ExpectNear(leaf->LossyScale(), middle->LossyScale() * leaf->LocalScale(), 1e-4f);
        // Once middle is a root, destroying the other two no longer takes it along, so it has to
        // be destroyed separately.
        if (!middle->Parent()) world.DestroyImmediate(middle->GetGameObject());
        world.DestroyImmediate(root->GetGameObject());
        world.DestroyImmediate(other->GetGameObject());
    }
}
