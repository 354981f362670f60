/*
 * Checks the scene queries (raycasts and sphere overlaps) and the debug drawing against small
 * hand-placed scenes. The query tests run no simulation step: they expect colliders to be found as
 * soon as they are created, and a body with gravity to be still where it was placed. Only the
 * drawing test steps first, because it needs contacts. Expected distances follow from the
 * positions and sizes given to the fixture's helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;
using TestSupport::PhysicsFixture;

TEST_F(PhysicsFixture, RaycastReportsTheNearestHit) {
    Ground();
    GameObject* crate = Box("Crate", {0, 0.5f, 5}, {1, 1, 1}, 0.0f);
    RaycastHit hit;
    // The direction has length 2, yet the distance must come out in world units: the crate's near
    // face is at 5 - 0.5 = 4.5. The ray runs 0.5 above the ground and so misses it.
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 2}, hit, 100.0f));
    EXPECT_EQ(hit.collider, crate->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The crate was made with mass 0 and has no Rigidbody to report.
    EXPECT_EQ(hit.rigidbody, nullptr);

    EXPECT_FALSE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, 4.0f));     // too short
    EXPECT_FALSE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 0}, hit, 100.0f));   // no direction
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform->GetGameObject()->Name(), "Ground");
}

TEST_F(PhysicsFixture, RaycastHonoursLayerMasksTriggersAndCompoundChildren) {
    Layers::SetName(9, "Hidden");
    GameObject* hidden = Box("Hidden", {0, 0, 2}, {1, 1, 1}, 0.0f);
    hidden->SetLayer(9);
    GameObject* trigger = Box("Trigger", {0, 0, 4}, {1, 1, 1}, 0.0f);
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* body = GameObject::Create("Body");
    body->GetTransform()->SetPosition({0, 0, 8});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    body->AddComponent<SphereCollider>()->SetRadius(0.5f);
    GameObject* nose = GameObject::Create("Nose", body);
    // Puts the nose at z = 8 - 1.5 = 6.5, so its front face at 6.25 comes before the sphere's at
    // 7.5.
    nose->GetTransform()->SetLocalPosition({0, 0, -1.5f});
    nose->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.transform->GetGameObject()->Name(), "Hidden");
    // Inverting the mask keeps every layer except the one named.
    const uint32_t notHidden = ~Layers::GetMask({"Hidden"});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, notHidden, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.transform->GetGameObject()->Name(), "Trigger");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, notHidden, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, nose->GetComponent<Collider>());  // the child of the compound, not the sphere
    // The nose has no Rigidbody of its own, so the hit names the one on its parent.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 6.25f, 1e-3f);
    Layers::SetName(9, "");
}

TEST_F(PhysicsFixture, OverlapSphereFindsEachColliderOnce) {
    GameObject* near = Ball("Near", {1, 0, 0}, 0.5f, 0.0f);
    GameObject* far = Ball("Far", {5, 0, 0}, 0.5f, 0.0f);
    GameObject* zone = Box("Zone", {-1, 0, 0}, {1, 1, 1}, 0.0f);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* body = Box("Body", {0, 1.2f, 0}, {1, 1, 1}, 1.0f);
    // The nearest point of this box to the origin is (0, 0.75, 0.25), about 0.79 away and inside
    // the query radius of 1. Being a child of Body, it must still be listed as a separate
    // collider.
    GameObject* part = Box("Part", {0, 1.0f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0.0f, body);
    (void)far;
    (void)near;

    auto names = [](const std::vector<Collider*>& hits) {
        std::vector<std::string> out;
        for (Collider* c : hits) out.push_back(c->GetGameObject()->Name());
        // Sorting makes the comparison independent of the order in which the query returns hits;
        // duplicates stay in, so a collider found twice fails the test.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"Body", "Near", "Part", "Zone"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Body", "Near", "Part"}));
    Layers::SetName(10, "Parts");
    part->SetLayer(10);
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, Layers::GetMask({"Parts"}))),
              (std::vector<std::string>{"Part"}));
    Layers::SetName(10, "");

    Collider* buffer[2];
    // Four colliders match but the buffer holds two, so the result is capped at its capacity.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer, 2), 2);
}

TEST_F(PhysicsFixture, DebugDrawHandsOutColliderLinesAndContactNormals) {
    Ground();
    Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
    // The ball starts just touching the ground, and stepping lets the simulation produce the
    // contact to be drawn.
    Steps(3);
    int lines = 0, contactLines = 0;
    physics.DrawDebug([&](const Vector3& from, const Vector3& to, const Color& color) {
        ++lines;
        // Counts only pure red lines that span more than 0.09 in height, which leaves out flat
        // ones.
        if (color == Color(1, 0, 0) && std::abs(to.y - from.y) > 0.09f) ++contactLines;  // vertical normals
    });
    EXPECT_GT(lines, 20);
    EXPECT_GE(contactLines, 1);
}
