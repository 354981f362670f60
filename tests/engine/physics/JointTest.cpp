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
