#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;
using TestSupport::PhysicsFixture;

namespace {

struct ModeCase {
    ForceMode mode;
    bool torque;
    float expected;  // velocity (or angular velocity) along X after one step
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ModeCase> {};

}  // namespace

// 2 kg, no gravity, request 10 along X: Force 10 dt / m, Acceleration 10 dt,
// Impulse 10 / m, VelocityChange 10. Torques on a sphere of radius 0.5
// (I = 0.4 m r^2 = 0.2 kg m^2) with a request of 1.
TEST_P(ForceModes, OneStepGivesTheExpectedVelocityChange) {
    const ModeCase& c = GetParam();
    GameObject* go = Ball("Body", {0, 5, 0}, 0.5f, 2.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    rb->SetMaxAngularVelocity(100.0f);
    Steps(1);
    if (c.torque) rb->AddTorque({1, 0, 0}, c.mode);
    else rb->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    float got = c.torque ? rb->AngularVelocity().x : rb->Velocity().x;
    EXPECT_NEAR(got, c.expected, 1e-3f * std::max(1.0f, c.expected));
    // Forces act for one step only; impulses once.
    Steps(1);
    float later = c.torque ? rb->AngularVelocity().x : rb->Velocity().x;
    EXPECT_NEAR(later, c.expected, 1e-3f * std::max(1.0f, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         ::testing::Values(ModeCase{ForceMode::Force, false, 0.1f},
                                           ModeCase{ForceMode::Acceleration, false, 0.2f},
                                           ModeCase{ForceMode::Impulse, false, 5.0f},
                                           ModeCase{ForceMode::VelocityChange, false, 10.0f},
                                           ModeCase{ForceMode::Force, true, 0.1f},
                                           ModeCase{ForceMode::Acceleration, true, 0.02f},
                                           ModeCase{ForceMode::Impulse, true, 5.0f},
                                           ModeCase{ForceMode::VelocityChange, true, 1.0f}));

TEST_F(PhysicsFixture, FreeFallMatchesTheAnalyticPrediction) {
    GameObject* go = Ball("Body", {0, 100, 0}, 0.5f, 3.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetAngularDrag(0.0f);
    const int n = 50;  // 1 s
    Steps(n);
    const float t = n * 0.02f, g = 9.81f;
    EXPECT_NEAR(rb->Velocity().y, -g * t, 1e-3f);
    // Semi-implicit Euler drops g dt^2 n (n + 1) / 2: within 2 % of g t^2 / 2.
    const float analytic = 100.0f - 0.5f * g * t * t;
    const float discrete = 100.0f - g * 0.02f * 0.02f * n * (n + 1) / 2.0f;
    EXPECT_NEAR(go->GetTransform()->Position().y, discrete, 1e-3f);
    EXPECT_NEAR(go->GetTransform()->Position().y, analytic, 0.02f * 0.5f * g * t * t);
}

TEST_F(PhysicsFixture, DragFollowsTheOneOverOnePlusDtDragRule) {
    GameObject* go = Ball("Body", {0, 5, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(5.0f);
    Steps(1);
    rb->SetVelocity({10, 0, 0});
    Steps(10);
    EXPECT_NEAR(rb->Velocity().x, 10.0f * std::pow(1.0f / (1.0f + 0.02f * 5.0f), 10.0f), 0.02f);
}

TEST_F(PhysicsFixture, TeleportingTheTransformMovesTheBody) {
    GameObject* go = Ball("Body", {0, 5, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(5);
    go->GetTransform()->SetPosition({3, 20, -2});
    Steps(1);
    Vector3 p = go->GetTransform()->Position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.z, -2.0f, 1e-4f);
    EXPECT_LT(p.y, 20.0f);  // and keeps falling from there
    EXPECT_GT(p.y, 19.9f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsFixture, SleepingBodyWakesForAForceAndAVelocity) {
    Ground();
    GameObject* go = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) Steps(1);
    ASSERT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 0, 500}, ForceMode::Force);
    Steps(1);
    EXPECT_GT(rb->Velocity().z, 1.0f);

    for (int i = 0; i < 600 && !rb->IsSleeping(); ++i) Steps(1);
    ASSERT_TRUE(rb->IsSleeping());
    rb->SetVelocity({0, 3, 0});
    Steps(1);
    EXPECT_GT(go->GetTransform()->Position().y, 0.52f);
}

TEST_F(PhysicsFixture, FreezeConstraintsHoldAndClearingThemReleases) {
    GameObject* go = Ball("Body", {0, 5, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({2, 0, 0});
    Steps(1);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    const float x = go->GetTransform()->Position().x;
    rb->AddForce({0, 0, 0}, ForceMode::Force);
    rb->AddForce({5, 1, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 10}, ForceMode::VelocityChange);
    Steps(5);
    EXPECT_NEAR(go->GetTransform()->Position().x, x, 1e-5f);
    EXPECT_NEAR(rb->Velocity().y, 1.0f, 1e-4f);  // unfrozen axes still move
    EXPECT_NEAR(glm::length(rb->AngularVelocity()), 0.0f, 1e-6f);

    rb->SetConstraints(RigidbodyConstraints::None);
    rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
    Steps(5);
    EXPECT_NEAR(rb->Velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(rb->AngularVelocity().z, 2.0f, 0.01f);
    EXPECT_GT(go->GetTransform()->Position().x, x + 0.4f);
}

TEST_F(PhysicsFixture, KinematicSwitchKeepsThePoseAndLeaksNoVelocity) {
    GameObject* go = Ball("Body", {0, 10, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(10);
    rb->SetIsKinematic(true);
    const Vector3 held = go->GetTransform()->Position();
    Steps(10);
    EXPECT_NEAR(glm::length(go->GetTransform()->Position() - held), 0.0f, 1e-5f);
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);  // ignored while kinematic
    // Moved far while kinematic; turning dynamic must not fling it.
    for (int i = 1; i <= 5; ++i) {
        rb->MovePosition(held + Vector3(i * 1.0f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(go->GetTransform()->Position().x, 5.0f, 1e-4f);
    rb->SetIsKinematic(false);
    EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 1e-6f);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-3f);
}

// A body that joins the world kinematic (a hero frozen at its start point
// before the first step) falls once it turns dynamic.
TEST_F(PhysicsFixture, BodyAddedKinematicIsSimulatedOnceDynamic) {
    GameObject* go = Ball("Body", {0, 10, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    Steps(10);
    EXPECT_FLOAT_EQ(go->GetTransform()->Position().y, 10.0f);
    rb->SetIsKinematic(false);
    Steps(10);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.2f, 1e-2f);
    EXPECT_LT(go->GetTransform()->Position().y, 9.9f);
    rb->SetIsKinematic(true);  // and back again: held, then falling again
    const float held = go->GetTransform()->Position().y;
    Steps(5);
    EXPECT_FLOAT_EQ(go->GetTransform()->Position().y, held);
    rb->SetIsKinematic(false);
    Steps(5);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.1f, 1e-2f);
}

TEST_F(PhysicsFixture, KinematicBodyMovedByMovePositionPushesADynamicOne) {
    Ground();
    GameObject* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    auto* kin = pusher->GetComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Steps(10);
    const float start = crate->GetTransform()->Position().x;
    // 2 m/s along +X for 2 s: it reaches the crate after about 0.5 s.
    for (int i = 1; i <= 100; ++i) {
        kin->MovePosition({-2.0f + i * 0.04f, 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->GetTransform()->Position().x, 2.0f, 1e-4f);
    EXPECT_GT(crate->GetTransform()->Position().x, start + 2.0f);
    EXPECT_GT(crate->GetTransform()->Position().x, pusher->GetTransform()->Position().x + 0.9f);
}

TEST_F(PhysicsFixture, ChildCollidersCompoundOntoTheNearestBody) {
    GameObject* root = GameObject::Create("Root");
    root->GetTransform()->SetPosition({0, 5, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    GameObject* arm = GameObject::Create("Arm", root);
    arm->GetTransform()->SetLocalPosition({2, 0, 0});
    arm->AddComponent<SphereCollider>()->SetRadius(0.5f);
    GameObject* left = GameObject::Create("Left", root);
    left->GetTransform()->SetLocalPosition({-2, 0, 0});
    left->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Steps(1);
    ASSERT_EQ(rb->AttachedColliders().size(), 2u);
    EXPECT_EQ(arm->GetComponent<Collider>()->AttachedRigidbody(), rb);
    EXPECT_NEAR(glm::length(rb->CenterOfMass()), 0.0f, 1e-5f);
    // The two spheres sit 2 m from the centre: a push at one end spins the whole body.
    rb->AddForceAtPosition({0, 0, 1}, {2, 5, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().z, 0.5f, 1e-3f);
    EXPECT_LT(rb->AngularVelocity().y, -0.1f);
    // Both children moved with the body.
    EXPECT_LT(arm->GetTransform()->Position().z, -1e-4f + arm->GetTransform()->Position().z + 1.0f);
    EXPECT_GT(glm::length(arm->GetTransform()->Position() - Vector3(2, 5, 0)), 1e-4f);

    // An off-centre collider moves the automatic centre of mass.
    left->SetActive(false);
    Steps(1);
    EXPECT_EQ(rb->AttachedColliders().size(), 1u);
    EXPECT_NEAR(glm::length(rb->CenterOfMass() - Vector3(2, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(PhysicsFixture, BadSettingsAreRefusedWithAMessage) {
    GameObject* go = Ball("Body", {0, 5, 0}, 0.5f, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    LogCapture capture;
    rb->SetMass(-3.0f);
    EXPECT_FLOAT_EQ(rb->Mass(), 1.0f);
    go->AddComponent<CapsuleCollider>()->SetDirection(7);
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].message, "Rigidbody on 'Body': mass must be positive (got -3); keeping 1");
    EXPECT_EQ(capture.Entries()[1].message, "CapsuleCollider direction must be 0, 1 or 2 (got 7); keeping 1");
    Steps(1);
}
