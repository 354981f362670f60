// How bodies meet: continuous collision, landing and push-out, triangle
// mesh ground, and which layers may touch while the game changes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;
using TestSupport::EventRecorder;
using TestSupport::PhysicsFixture;
using ::testing::ElementsAre;

namespace {

struct Collisions : PhysicsFixture {
    EventRecorder* Record(GameObject* go, const std::string& tag) {
        return go->AddComponent<EventRecorder>(&events, tag);
    }
};

struct SweepCase {
    const char* name;
    CollisionDetectionMode mode;
    bool stopped;
};

class Sweeps : public Collisions, public ::testing::WithParamInterface<SweepCase> {};

}  // namespace

// A 5 cm ball at 40 m/s moves 80 cm per step: only a swept body stops at a 10 cm plate.
TEST_P(Sweeps, FastSmallBallAndThinPlate) {
    Box("Plate", {0, 1, 0}, {2, 2, 0.1f}, 0.0f);
    GameObject* ball = Ball("Bullet", {0, 1, -3}, 0.05f, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetCollisionDetection(GetParam().mode);
    rb->SetVelocity({0, 0, 40});
    Steps(10);
    const float z = ball->GetTransform()->Position().z;
    if (GetParam().stopped) EXPECT_LT(z, -0.05f + 0.01f);
    else EXPECT_GT(z, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sweeps,
    ::testing::Values(SweepCase{"Discrete", CollisionDetectionMode::Discrete, false},
                      SweepCase{"Continuous", CollisionDetectionMode::Continuous, true},
                      SweepCase{"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic, true},
                      SweepCase{"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A 7 m/s landing (a hero's fall from 2.5 m) sinks under 2 cm with a swept body.
TEST_F(Collisions, FastLandingBarelySinks) {
    Ground();
    GameObject* box = Box("Lander", {0, 1.5f, 0}, {0.3f, 0.3f, 0.3f}, 5.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetCollisionDetection(CollisionDetectionMode::ContinuousDynamic);
    rb->SetVelocity({0, -7, 0});
    float deepest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        deepest = std::max(deepest, 0.15f - box->GetTransform()->Position().y);
    }
    EXPECT_LT(deepest, 0.02f);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.15f, 0.01f);
}

namespace {

struct PushOutCase {
    const char* name;
    float cap;  // m/s, 0: none
    float minSpeed, maxSpeed;
};

class PushOut : public Collisions, public ::testing::WithParamInterface<PushOutCase> {};

}  // namespace

// A box started 10 cm deep in the ground leaves no faster than its cap.
TEST_P(PushOut, DepenetrationSpeedIsCapped) {
    Ground();
    GameObject* box = Box("Buried", {0, 0.4f, 0}, {1, 1, 1}, 1.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    if (GetParam().cap > 0.0f) rb->SetMaxDepenetrationVelocity(GetParam().cap);
    float fastest = 0.0f, last = box->GetTransform()->Position().y;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        const float y = box->GetTransform()->Position().y;
        fastest = std::max(fastest, (y - last) / 0.02f);  // also counts Bullet's position-only push
        last = y;
    }
    EXPECT_LT(fastest, GetParam().maxSpeed);
    EXPECT_GT(fastest, GetParam().minSpeed);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Table, PushOut,
                         ::testing::Values(PushOutCase{"Uncapped", 0.0f, 1.5f, 10.0f},
                                           PushOutCase{"OneMetrePerSecond", 1.0f, 0.7f, 1.05f},
                                           PushOutCase{"HalfMetrePerSecond", 0.5f, 0.35f, 0.55f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A box sliding across a ground of many triangles touches it once (one
// enter, no exit) and rides as level as on a single box.
TEST_F(Collisions, SlidingOverATriangleMeshIsOneSmoothContact) {
    GameObject* ground = GameObject::Create("Mesh");
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    constexpr int kCells = 20;  // 20 x 20 cells of 0.5 m
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) vertices.emplace_back(-5.0f + 0.5f * x, 0.0f, -5.0f + 0.5f * z);
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = static_cast<uint32_t>(z * (kCells + 1) + x);
            indices.insert(indices.end(), {i, i + kCells + 1, i + 1, i + 1, i + kCells + 1, i + kCells + 2});
        }
    ground->AddComponent<MeshCollider>()->SetMesh(vertices, indices);
    Box("Flat", {20, -0.5f, 0}, {10, 1, 10}, 0.0f);
    GameObject* onMesh = Box("OnMesh", {-4, 0.25f, 0.1f}, {0.5f, 0.5f, 0.5f}, 2.0f);
    GameObject* onBox = Box("OnBox", {16, 0.25f, 0.1f}, {0.5f, 0.5f, 0.5f}, 2.0f);
    Record(onMesh, "box");
    Steps(5);
    onMesh->GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    onBox->GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    float highestOnMesh = 0.0f, highestOnBox = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        highestOnMesh = std::max(highestOnMesh, onMesh->GetTransform()->Position().y);
        highestOnBox = std::max(highestOnBox, onBox->GetTransform()->Position().y);
    }
    EXPECT_THAT(events, ElementsAre("box.Enter(Mesh)"));
    EXPECT_LT(highestOnMesh, highestOnBox + 0.02f);  // unsmoothed edges throw it 14 cm up
    EXPECT_GT(onMesh->GetTransform()->Position().x, -3.0f);  // it did slide
}

// Moving an object to a layer that ignores the ground drops it through
// (with an exit); moving it back while it overlaps the ground brings the
// contact back at once (an enter) and pushes it out.
TEST_F(Collisions, SetLayerAtRunTimeRefiltersPairs) {
    Layers::SetName(9, "Ghost");
    Physics::IgnoreLayerCollision(0, 9, true);
    GameObject* ground = Ground();
    GameObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
    Record(ground, "ground");
    Steps(10);
    ASSERT_THAT(events, ElementsAre("ground.Enter(Ball)"));
    ball->SetLayer(9);
    Steps(1);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Ball)", "ground.Exit(Ball)"));
    Steps(7);  // sinks about 20 cm into the ground
    const float sunk = ball->GetTransform()->Position().y;
    EXPECT_LT(sunk, 0.4f);
    ball->SetLayer(0);
    Steps(1);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Ball)", "ground.Exit(Ball)", "ground.Enter(Ball)"));
    Steps(30);
    EXPECT_NEAR(ball->GetTransform()->Position().y, 0.5f, 0.02f);
    Layers::SetName(9, "");
}

// Re-allowing a layer pair while its objects already overlap finds the pair.
TEST_F(Collisions, ReallowingALayerPairWhileOverlappingStartsTheContact) {
    Layers::SetName(9, "Ghost");
    Physics::IgnoreLayerCollision(0, 9, true);
    GameObject* ground = Ground();
    GameObject* ball = Ball("Ball", {0, 0.3f, 0}, 0.5f, 1.0f);  // 20 cm into the ground
    ball->SetLayer(9);
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    Record(ground, "ground");
    Steps(5);
    EXPECT_TRUE(events.empty());
    Physics::IgnoreLayerCollision(0, 9, false);
    Steps(1);
    EXPECT_THAT(events, ElementsAre("ground.Enter(Ball)"));
    Steps(30);
    EXPECT_GT(ball->GetTransform()->Position().y, 0.45f);
    Layers::SetName(9, "");
}

// A body's child colliders each keep their own layer, for contacts and for
// queries alike: the ghost child passes into the ground while the solid one
// rests on it, and a ray for the ghost layer finds the ghost.
TEST_F(Collisions, CompoundChildrenCollideAndAreQueriedOnTheirOwnLayer) {
    Layers::SetName(9, "Ghost");
    Physics::IgnoreLayerCollision(0, 9, true);
    GameObject* ground = Ground();
    Record(ground, "ground");
    GameObject* root = GameObject::Create("Root");
    root->GetTransform()->SetPosition({0, 1, 0});
    root->AddComponent<Rigidbody>()->SetMass(2.0f);
    GameObject* solid = Box("Solid", {-0.6f, 1, 0}, {0.4f, 0.4f, 0.4f}, 0.0f, root);
    GameObject* ghost = Box("Ghost", {0.6f, 0.7f, 0}, {0.4f, 0.4f, 0.4f}, 0.0f, root);
    ghost->SetLayer(9);
    root->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Steps(60);
    // (A compound that hops off the ground by a hair may exit and re-enter.)
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "ground.Enter(Solid)");
    for (const std::string& e : events) EXPECT_EQ(e.find("Ghost"), std::string::npos) << e;
    EXPECT_NEAR(solid->GetTransform()->Position().y, 0.2f, 0.02f);
    EXPECT_LT(ghost->GetTransform()->Position().y, 0.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.6f, 3, 0}, {0, -1, 0}, hit, 10.0f, Layers::GetMask({"Ghost"})));
    EXPECT_EQ(hit.collider->GetGameObject(), ghost);
    ASSERT_TRUE(Physics::Raycast({-0.6f, 3, 0}, {0, -1, 0}, hit, 10.0f, Layers::GetMask({"Ghost"})) == false);
    Layers::SetName(9, "");
}

// Contacts get the iterations of the most demanding awake body; the world's
// own count is the floor.
TEST_F(Collisions, ContactIterationsFollowTheBodiesThatAskForMore) {
    Ground();
    GameObject* light = Box("Light", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    GameObject* heavy = Box("Heavy", {3, 0.5f, 0}, {1, 1, 1}, 1.0f);
    auto* rb = heavy->GetComponent<Rigidbody>();
    rb->SetSolverIterations(30);
    rb->SetSolverVelocityIterations(4);
    Steps(1);
    EXPECT_EQ(physics.ContactIterations(), 34);
    rb->SetNeverSleep(false);
    light->GetComponent<Rigidbody>()->SetSolverIterations(12);
    heavy->SetActive(false);
    Steps(1);
    EXPECT_EQ(physics.ContactIterations(), 13);  // 12 position + 1 velocity
    light->SetActive(false);
    Steps(1);
    EXPECT_EQ(physics.ContactIterations(), physics.SolverIterations());
}
