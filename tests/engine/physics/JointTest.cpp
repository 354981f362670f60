#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace Engine;
using TestSupport::PhysicsFixture;

namespace {

constexpr float kDeg = 0.017453292519943295f;

float AngleDegrees(const Quaternion& a, const Quaternion& b) {
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) / kDeg;
}

// Rotation whose X, Y, Z axes are the joint's axis, up and forward.
Quaternion JointSpace(const Vector3& axis, const Vector3& secondary) {
    Vector3 right = glm::normalize(axis);
    Vector3 forward = glm::normalize(glm::cross(right, secondary));
    Vector3 up = glm::normalize(glm::cross(forward, right));
    return glm::quat_cast(glm::mat3(right, up, forward));
}

struct Joints : PhysicsFixture {
    // A limb of `mass` kg and `length` m hanging below a joint at its top end.
    // Without a parent it hangs from the world.
    ConfigurableJoint* Limb(const std::string& name, float mass, float length, GameObject* parent = nullptr) {
        GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        go->GetTransform()->SetPosition({0, 3.0f - length * 0.5f, 0});
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.06f);
        capsule->SetHeight(length);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        auto* joint = go->AddComponent<ConfigurableJoint>();
        joint->SetAnchor({0, length * 0.5f, 0});
        joint->SetXMotion(ConfigurableJointMotion::Locked);
        joint->SetYMotion(ConfigurableJointMotion::Locked);
        joint->SetZMotion(ConfigurableJointMotion::Locked);
        if (parent) joint->SetConnectedBody(parent->GetComponent<Rigidbody>());
        return joint;
    }
    Rigidbody* BodyOf(ConfigurableJoint* j) { return j->GetGameObject()->GetComponent<Rigidbody>(); }
};

}  // namespace

// At equilibrium the relative rotation in the joint frame is inverse(targetRotation).
TEST_F(Joints, DriveBringsALimbToItsTargetQuickly) {
    ConfigurableJoint* joint = Limb("Forearm", 2.0f, 0.4f);
    joint->SetAngularXDrive({400.0f, 20.0f, 200.0f});
    joint->SetAngularYZDrive({400.0f, 20.0f, 200.0f});
    Steps(5);
    joint->SetTargetRotation(glm::angleAxis(45.0f * kDeg, Vector3(1, 0, 0)));
    Steps(25);  // 0.5 s
    const Quaternion expected = glm::angleAxis(-45.0f * kDeg, Vector3(1, 0, 0));
    EXPECT_LT(AngleDegrees(joint->GetTransform()->Rotation(), expected), 2.0f);
    EXPECT_NEAR(joint->CurrentAngles().x, 45.0f, 2.0f);
    // The anchor stays put (linear motion locked).
    Vector3 anchor = joint->GetTransform()->TransformPoint(joint->Anchor());
    EXPECT_LT(glm::length(anchor - Vector3(0, 3, 0)), 0.01f);
}

TEST_F(Joints, StiffDriveSettlesWithoutJitter) {
    ConfigurableJoint* joint = Limb("Thigh", 7.0f, 0.45f);
    joint->SetAngularXDrive({3200.0f, 160.0f, 600.0f});
    joint->SetAngularYZDrive({3200.0f, 160.0f, 600.0f});
    Steps(5);
    const Quaternion target = glm::angleAxis(60.0f * kDeg, Vector3(1, 0, 0));
    joint->SetTargetRotation(target);
    Steps(15);  // 0.3 s
    const Quaternion expected = glm::inverse(target);
    EXPECT_LT(AngleDegrees(joint->GetTransform()->Rotation(), expected), 2.0f);
    float worst = 0.0f, fastest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        worst = std::max(worst, AngleDegrees(joint->GetTransform()->Rotation(), expected));
        fastest = std::max(fastest, glm::length(BodyOf(joint)->AngularVelocity()));
    }
    EXPECT_LT(worst, 1.0f);
    EXPECT_LT(fastest, 0.1f);  // solver noise only: a jittering drive moves rad/s
}

TEST_F(Joints, ZeroDriveIsLimp) {
    ConfigurableJoint* joint = Limb("Arm", 2.0f, 0.5f);
    joint->SetAngularXDrive({0.0f, 0.0f, 100.0f});
    joint->SetAngularYZDrive({0.0f, 0.0f, 100.0f});
    joint->SetTargetRotation(glm::angleAxis(70.0f * kDeg, Vector3(1, 0, 0)));
    Steps(50);
    EXPECT_LT(AngleDegrees(joint->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 0.5f);
    // And it swings freely: a push is not damped away by the drive.
    BodyOf(joint)->AddTorque({3, 0, 0}, ForceMode::Impulse);
    Steps(3);
    EXPECT_GT(AngleDegrees(joint->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 5.0f);
}

TEST_F(Joints, AngularLimitStopsTheDrive) {
    ConfigurableJoint* joint = Limb("Shin", 3.0f, 0.45f);
    joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
    joint->SetLowAngularXLimit({-10.0f});
    joint->SetHighAngularXLimit({30.0f});
    joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXDrive({1000.0f, 50.0f, 300.0f});
    joint->SetTargetRotation(glm::angleAxis(80.0f * kDeg, Vector3(1, 0, 0)));
    Steps(50);
    EXPECT_NEAR(joint->CurrentAngles().x, 30.0f, 1.5f);
    joint->SetTargetRotation(glm::angleAxis(-80.0f * kDeg, Vector3(1, 0, 0)));
    Steps(50);
    EXPECT_NEAR(joint->CurrentAngles().x, -10.0f, 1.5f);
    EXPECT_NEAR(joint->CurrentAngles().y, 0.0f, 0.5f);
}

// The rig writes targetRotation = inverse(J) (inverse(targetLocal) start) J;
// the child's local rotation must then reach targetLocal.
TEST_F(Joints, LocalTargetFormulaReachesTheRequestedLocalRotation) {
    GameObject* parent = GameObject::Create("Pelvis");
    parent->GetTransform()->SetPosition({0, 3.2f, 0});
    parent->GetTransform()->SetRotation(glm::angleAxis(20.0f * kDeg, glm::normalize(Vector3(0, 1, 1))));
    parent->AddComponent<BoxCollider>()->SetSize({0.3f, 0.2f, 0.2f});
    parent->AddComponent<Rigidbody>()->SetIsKinematic(true);
    ConfigurableJoint* joint = Limb("Thigh", 6.0f, 0.45f, parent);
    GameObject* thigh = joint->GetGameObject();
    thigh->GetTransform()->SetLocalRotation(glm::angleAxis(15.0f * kDeg, Vector3(0, 0, 1)));
    const Vector3 axis(0, 0, 1), secondary(1, 0, 0);
    joint->SetAxis(axis);
    joint->SetSecondaryAxis(secondary);
    joint->SetAngularXDrive({2000.0f, 100.0f, 500.0f});
    joint->SetAngularYZDrive({2000.0f, 100.0f, 500.0f});
    Steps(2);
    const Quaternion start = thigh->GetTransform()->LocalRotation();
    const Quaternion wanted = glm::angleAxis(-35.0f * kDeg, Vector3(1, 0, 0)) * glm::angleAxis(10.0f * kDeg, Vector3(0, 0, 1));
    const Quaternion j = JointSpace(axis, secondary);
    joint->SetTargetRotation(glm::inverse(j) * (glm::inverse(wanted) * start) * j);
    Steps(40);
    EXPECT_LT(AngleDegrees(thigh->GetTransform()->LocalRotation(), wanted), 2.5f);
}

namespace {

struct SpringCase {
    float minDistance, maxDistance;
    float expectedDrop;  // metres below the anchor at rest
};

class Springs : public PhysicsFixture, public ::testing::WithParamInterface<SpringCase> {};

}  // namespace

// 1 kg on a 200 N/m spring sags m g / k = 0.049 m beyond the free range.
TEST_P(Springs, HangsWhereHookesLawPutsIt) {
    GameObject* go = Ball("Weight", {0, 5, 0}, 0.1f, 1.0f);
    auto* spring = go->AddComponent<SpringJoint>();
    spring->SetSpring(200.0f);
    spring->SetDamper(6.0f);
    spring->SetMinDistance(GetParam().minDistance);
    spring->SetMaxDistance(GetParam().maxDistance);
    Steps(200);
    EXPECT_NEAR(5.0f - go->GetTransform()->Position().y, GetParam().expectedDrop, 0.004f);
    EXPECT_NEAR(spring->CurrentDistance(), GetParam().expectedDrop, 0.004f);
}

INSTANTIATE_TEST_SUITE_P(Table, Springs,
                         ::testing::Values(SpringCase{0.0f, 0.0f, 9.81f / 200.0f},
                                           SpringCase{0.0f, 0.2f, 0.2f + 9.81f / 200.0f}));

TEST_F(PhysicsFixture, JointWithoutABodyIsRefused) {
    GameObject* go = GameObject::Create("Loose");
    LogCapture capture;
    go->AddComponent<ConfigurableJoint>();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "ConfigurableJoint on 'Loose' needs a Rigidbody on the same object; it does nothing"));
    Steps(2);
}

namespace {

struct AxisCase {
    const char* name;
    Vector3 axis;  // the drive target turns about this joint axis
};

class DriveAxes : public Joints, public ::testing::WithParamInterface<AxisCase> {};

}  // namespace

// Each angular axis drives the right way on its own: the body turns to
// inverse(target) about that axis and not about the others.
TEST_P(DriveAxes, EachAxisTurnsTheBodyTowardItsTarget) {
    ConfigurableJoint* joint = Limb("Limb", 2.0f, 0.4f);
    BodyOf(joint)->SetUseGravity(false);
    joint->SetAngularXDrive({400.0f, 20.0f, 200.0f});
    joint->SetAngularYZDrive({400.0f, 20.0f, 200.0f});
    const Quaternion target = glm::angleAxis(30.0f * kDeg, GetParam().axis);
    joint->SetTargetRotation(target);
    Steps(40);
    EXPECT_LT(AngleDegrees(joint->GetTransform()->Rotation(), glm::inverse(target)), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveAxes,
                         ::testing::Values(AxisCase{"X", {1, 0, 0}}, AxisCase{"Y", {0, 1, 0}},
                                           AxisCase{"Z", {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DriveCase {
    const char* name;
    JointDrive drive;
    float expectedAngle;  // degrees of sag of a horizontal 2 kg, 0.4 m limb (gravity torque 3.92 N m)
    float tolerance;
};

class DriveStrength : public Joints, public ::testing::WithParamInterface<DriveCase> {};

}  // namespace

// A limb held out horizontally against gravity: a stiff drive sags by
// torque / k, a capped one gives way, and a very soft one (too soft for the
// implicit motor: the explicit torque path) still settles at torque / k.
TEST_P(DriveStrength, SagMatchesTheSpringAndTheForceCap) {
    GameObject* go = GameObject::Create("Arm");
    go->GetTransform()->SetPosition({0, 3, 0.2f});
    go->GetTransform()->SetRotation(glm::angleAxis(90.0f * kDeg, Vector3(1, 0, 0)));
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.04f);
    capsule->SetHeight(0.4f);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetAngularDrag(5.0f);  // settles sooner; the rest pose does not change
    auto* joint = go->AddComponent<ConfigurableJoint>();
    joint->SetAnchor({0, 0.2f, 0});
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXDrive(GetParam().drive);
    joint->SetAngularYZDrive(GetParam().drive);
    Steps(250);
    const Vector3 along = go->GetTransform()->Rotation() * Vector3(0, -1, 0);  // from the anchor to the tip
    const float sag = std::asin(std::clamp(-along.y, -1.0f, 1.0f)) / kDeg;
    EXPECT_NEAR(sag, GetParam().expectedAngle, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriveStrength,
    ::testing::Values(DriveCase{"Stiff", {400.0f, 20.0f, 1000.0f}, 3.92f / 400.0f / kDeg, 0.3f},
                      // 1 N m holds 3.92 N m x cos(sag) only at 75 degrees.
                      DriveCase{"Capped", {400.0f, 20.0f, 1.0f}, 75.2f, 3.0f},
                      DriveCase{"Soft", {20.0f, 5.0f, 1000.0f}, 10.0f, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Between two free bodies in zero gravity the drive turns both, equal and
// opposite, and settles at the target.
TEST_F(Joints, DriveBetweenTwoDynamicBodiesTurnsBothToTheTarget) {
    GameObject* a = Box("A", {0, 3, 0}, {0.3f, 0.3f, 0.3f}, 2.0f);
    GameObject* b = Box("B", {0, 2.5f, 0}, {0.3f, 0.3f, 0.3f}, 2.0f);
    a->GetComponent<Rigidbody>()->SetUseGravity(false);
    b->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* joint = b->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(a->GetComponent<Rigidbody>());
    joint->SetAnchor({0, 0.25f, 0});
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXDrive({300.0f, 15.0f, 200.0f});
    joint->SetAngularYZDrive({300.0f, 15.0f, 200.0f});
    const Quaternion target = glm::angleAxis(40.0f * kDeg, Vector3(0, 0, 1));
    joint->SetTargetRotation(target);
    Steps(60);
    const Quaternion relative = glm::inverse(a->GetTransform()->Rotation()) * b->GetTransform()->Rotation();
    EXPECT_LT(AngleDegrees(relative, glm::inverse(target)), 1.5f);
    // Equal inertia: each turned half-way, in opposite senses.
    EXPECT_NEAR(AngleDegrees(a->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 20.0f, 2.0f);
    EXPECT_NEAR(AngleDegrees(b->GetTransform()->Rotation(), Quaternion(1, 0, 0, 0)), 20.0f, 2.0f);
}

namespace {

struct WideCase {
    const char* name;
    ConfigurableJointMotion motion;
    float limit;   // degrees, for Limited
    float target;  // degrees about the joint's Y axis (the middle Euler axis)
    float expected;
};

class WideAxes : public Joints, public ::testing::WithParamInterface<WideCase> {};

}  // namespace

// A joint on defaults (every axis free, as the rig's stabiliser) and wide
// limits turn past the middle Euler axis's 90 degrees.
TEST_P(WideAxes, MiddleAxisTurnsPastNinetyDegrees) {
    const WideCase& c = GetParam();
    GameObject* go = Box("Spinner", {0, 3, 0}, {0.4f, 0.2f, 0.2f}, 2.0f);
    go->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* joint = go->AddComponent<ConfigurableJoint>();
    for (auto set : {&ConfigurableJoint::SetAngularXMotion, &ConfigurableJoint::SetAngularYMotion,
                     &ConfigurableJoint::SetAngularZMotion})
        (joint->*set)(c.motion);
    joint->SetLowAngularXLimit({-c.limit});
    joint->SetHighAngularXLimit({c.limit});
    joint->SetAngularYLimit({c.limit});
    joint->SetAngularZLimit({c.limit});
    joint->SetAngularXDrive({200.0f, 20.0f, 500.0f});
    joint->SetAngularYZDrive({200.0f, 20.0f, 500.0f});
    joint->SetTargetRotation(glm::angleAxis(c.target * kDeg, Vector3(0, 1, 0)));
    Steps(100);
    const Quaternion expected = glm::angleAxis(-c.expected * kDeg, Vector3(0, 1, 0));
    EXPECT_LT(AngleDegrees(go->GetTransform()->Rotation(), expected), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, WideAxes,
                         ::testing::Values(WideCase{"Free", ConfigurableJointMotion::Free, 0.0f, 150.0f, 150.0f},
                                           WideCase{"WideLimit", ConfigurableJointMotion::Limited, 120.0f, 150.0f,
                                                    120.0f},
                                           WideCase{"WithinWideLimit", ConfigurableJointMotion::Limited, 120.0f,
                                                    100.0f, 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A yaw spin on a joint on defaults keeps turning (no stop near 89 degrees).
TEST_F(Joints, FreeJointLetsASpinRunFullCircles) {
    GameObject* go = Box("Spinner", {0, 3, 0}, {0.4f, 0.2f, 0.2f}, 2.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    go->AddComponent<ConfigurableJoint>();
    Steps(1);
    rb->SetAngularVelocity({0, 3.0f, 0});
    float turned = 0.0f;
    Quaternion last = go->GetTransform()->Rotation();
    for (int i = 0; i < 150; ++i) {  // 3 s at 3 rad/s: about 515 degrees
        Steps(1);
        turned += AngleDegrees(go->GetTransform()->Rotation(), last);
        last = go->GetTransform()->Rotation();
    }
    EXPECT_GT(turned, 480.0f);
    EXPECT_NEAR(rb->AngularVelocity().y, 3.0f, 0.05f);
}

// Joined bodies ignore each other unless EnableCollision is set.
TEST_F(Joints, EnableCollisionLetsJoinedBodiesTouch) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable ? "enabled" : "disabled");
        GameObject* a = Box(enable ? "A1" : "A0", {enable ? 5.0f : 0.0f, 3, 0}, {1, 0.2f, 1}, 0.0f);
        a->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* b = Ball(enable ? "B1" : "B0", {enable ? 5.0f : 0.0f, 3.6f, 0}, 0.2f, 1.0f);
        // Every axis free and no drive: the joint only links the two.
        auto* joint = b->AddComponent<ConfigurableJoint>();
        joint->SetConnectedBody(a->GetComponent<Rigidbody>());
        joint->SetEnableCollision(enable);
        Steps(50);  // falls 0.5 m onto the plate, or through it
        const float y = b->GetTransform()->Position().y;
        if (enable) EXPECT_NEAR(y, 3.3f, 0.02f);
        else EXPECT_LT(y, 3.0f);
    }
}

// A stiff spring on a light body (sqrt(k / m) dt = 2.8: explicit forces
// diverge) settles where Hooke's law puts it.
TEST_F(Joints, StiffSpringOnALightBodyStaysStable) {
    GameObject* go = Ball("Spring", {0, 5, 0}, 0.05f, 0.2f);
    auto* spring = go->AddComponent<SpringJoint>();
    spring->SetSpring(4000.0f);
    spring->SetDamper(2.0f);
    float farthest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        farthest = std::max(farthest, spring->CurrentDistance());
    }
    EXPECT_LT(farthest, 0.01f);
    EXPECT_NEAR(spring->CurrentDistance(), 0.2f * 9.81f / 4000.0f, 2e-4f);
}

// Two free bodies on a spring meet at its length, their centre of mass stays.
TEST_F(Joints, SpringBetweenTwoBodiesPullsBothAndKeepsMomentum) {
    GameObject* a = Ball("A", {-1, 3, 0}, 0.1f, 1.0f);
    GameObject* b = Ball("B", {1, 3, 0}, 0.1f, 3.0f);
    for (GameObject* go : {a, b}) go->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* spring = a->AddComponent<SpringJoint>();
    spring->SetConnectedBody(b->GetComponent<Rigidbody>());
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor({0, 0, 0});
    spring->SetSpring(50.0f);
    spring->SetDamper(10.0f);
    spring->SetMaxDistance(0.5f);
    Steps(300);
    EXPECT_NEAR(spring->CurrentDistance(), 0.5f, 0.01f);
    const Vector3 center = (a->GetTransform()->Position() + 3.0f * b->GetTransform()->Position()) / 4.0f;
    EXPECT_LT(glm::length(center - Vector3(0.5f, 3, 0)), 1e-3f);
}

// A body asleep on its spring wakes when the other end moves away.
TEST_F(Joints, SpringWakesASleepingBodyWhenTheOtherEndMoves) {
    Ground();
    GameObject* rest = Box("Rest", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    GameObject* puller = Ball("Puller", {0, 0.5f, 2}, 0.2f, 1.0f);
    auto* pullerBody = puller->GetComponent<Rigidbody>();
    pullerBody->SetUseGravity(false);
    auto* spring = rest->AddComponent<SpringJoint>();
    spring->SetConnectedBody(pullerBody);
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor({0, 0, 0});
    spring->SetSpring(200.0f);
    spring->SetDamper(5.0f);
    spring->SetMaxDistance(2.2f);
    auto* restBody = rest->GetComponent<Rigidbody>();
    for (int i = 0; i < 600 && !restBody->IsSleeping(); ++i) Steps(1);
    ASSERT_TRUE(restBody->IsSleeping());
    pullerBody->SetVelocity({0, 0, 2});
    Steps(50);
    EXPECT_FALSE(restBody->IsSleeping());
    EXPECT_GT(rest->GetTransform()->Position().z, 0.05f);
}
