#include <gtest/gtest.h>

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
    ExpectNear(kept->LossyScale(), {1, 1, 1});

    auto* reset = GameObject::Create("reset")->GetTransform();
    reset->SetPosition({0, 0, 1});
    reset->SetParent(parent, false);
    ExpectNear(reset->LocalPosition(), {0, 0, 1});
    ExpectNear(reset->Position(), {12, 0, 0});

    ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});

    // Parenting under a descendant is refused.
    parent->SetParent(kept);
    EXPECT_EQ(parent->Parent(), nullptr);
}
