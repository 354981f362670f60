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
    rb->AddForce({50, 0, 0}, ForceMode::Force);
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
    // The spin carries the pushed end forward faster than the centre.
    EXPECT_GT(arm->GetTransform()->Position().z, root->GetTransform()->Position().z + 1e-3f);
    EXPECT_LT(left->GetTransform()->Position().z, root->GetTransform()->Position().z - 1e-3f);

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

// A rod turned 45 degrees inside its body spins about its own long axis when
// pushed about it: the whole inertia tensor counts, not its diagonal.
TEST_F(PhysicsFixture, RotatedColliderKeepsTheFullInertiaTensor) {
    GameObject* root = GameObject::Create("Root");
    root->GetTransform()->SetPosition({0, 5, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    GameObject* rod = GameObject::Create("Rod", root);
    rod->GetTransform()->SetLocalRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1)));
    rod->AddComponent<BoxCollider>()->SetSize({2.0f, 0.1f, 0.1f});
    Steps(3);
    // The body's pose is untouched by simulating on the principal axes.
    EXPECT_LT(glm::length(root->GetTransform()->Position() - Vector3(0, 5, 0)), 1e-5f);
    EXPECT_GT(std::abs(root->GetTransform()->Rotation().w), 1.0f - 1e-6f);

    const Vector3 along = glm::normalize(Vector3(1, 1, 0));
    const float longInertia = 1.0f * (0.01f + 0.01f) / 12.0f;
    rb->AddTorque(along * 0.001f, ForceMode::Impulse);
    Steps(1);
    const Vector3 w = rb->AngularVelocity();
    EXPECT_NEAR(glm::dot(w, along), 0.001f / longInertia, 0.02f);
    EXPECT_LT(glm::length(w - glm::dot(w, along) * along), 0.01f);
    Steps(20);  // and it keeps spinning about that axis, carrying the rod with it
    const Vector3 rodAxis = rod->GetTransform()->Rotation() * Vector3(1, 0, 0);
    EXPECT_GT(std::abs(glm::dot(rodAxis, along)), 0.999f);
}

// A never-sleeping body stays awake at rest (and refuses Sleep); switching it
// back lets it sleep.
TEST_F(PhysicsFixture, NeverSleepKeepsABodyAwake) {
    Ground();
    GameObject* go = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetNeverSleep(true);
    Steps(300);
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    EXPECT_FALSE(rb->IsSleeping());
    rb->SetNeverSleep(false);
    for (int i = 0; i < 300 && !rb->IsSleeping(); ++i) Steps(1);
    EXPECT_TRUE(rb->IsSleeping());
}

namespace {

struct InterpolationCase {
    const char* name;
    RigidbodyInterpolation mode;
    bool smooth;
};

class Interpolation : public ::testing::TestWithParam<InterpolationCase> {};

}  // namespace

// 50 Hz physics drawn at 120 frames a second: an interpolating body moves a
// little in every frame, one that does not stands still in some frames and
// jumps in others. Either way the simulation itself is not disturbed.
TEST_P(Interpolation, FramesBetweenStepsShowABlend) {
    FrameLoop loop{std::make_unique<SimulatedClock>(120.0)};
    World world{loop};
    world.CreateScene("Physics", 0);
    PhysicsWorld physics{world};
    Time::fixedDeltaTime = 0.02f;
    GameObject* go = GameObject::Create("Mover");
    go->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetInterpolation(GetParam().mode);
    // A body below it in the hierarchy that does not interpolate: the
    // parent's blended pose must not drag it off its own simulated path.
    GameObject* rider = GameObject::Create("Rider", go);
    rider->GetTransform()->SetLocalPosition({0, 1, 0});
    rider->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* riderBody = rider->AddComponent<Rigidbody>();
    riderBody->SetUseGravity(false);
    loop.RunFrame();
    rb->SetVelocity({3, 0, 0});
    riderBody->SetVelocity({0, 0, 1});
    int steps = 0, stillFrames = 0;
    float last = go->GetTransform()->Position().x, biggest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        loop.RunFrame();
        steps += loop.LastFixedSteps();
        const float x = go->GetTransform()->Position().x;
        if (x - last < 1e-6f && frame >= 3) ++stillFrames;  // the blend starts with the second step
        biggest = std::max(biggest, x - last);
        last = x;
    }
    if (GetParam().smooth) {
        EXPECT_EQ(stillFrames, 0);
        EXPECT_LT(biggest, 3.0f * 0.02f + 1e-4f);  // never more than one step's travel
    } else {
        EXPECT_GT(stillFrames, 10);
    }
    // The body itself went exactly where its velocity took it.
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 3.0f * 0.02f * static_cast<float>(steps), 1e-3f);
    EXPECT_NEAR(rb->Velocity().x, 3.0f, 1e-4f);
    EXPECT_LT(glm::length(riderBody->WorldCenterOfMass() - Vector3(0, 1, 0.02f * static_cast<float>(steps))), 1e-3f);
    EXPECT_LT(glm::length(rider->GetTransform()->Position() - riderBody->WorldCenterOfMass()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, Interpolation,
                         ::testing::Values(InterpolationCase{"None", RigidbodyInterpolation::None, false},
                                           InterpolationCase{"Interpolate", RigidbodyInterpolation::Interpolate, true}),
                         [](const auto& info) { return std::string(info.param.name); });
