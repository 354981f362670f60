/*
 * Tests the physics-driven character's building blocks on small scenes: first the joint target
 * arithmetic alone, on single joints, then a whole two-body rig with its balance and strength
 * controls. The joint tests compare the stored target with rotations worked out by hand. The rig
 * tests share one fixture whose constructor wires everything while the root is inactive, wakes it
 * and runs one step, so each test starts from a live rig of its own. From there a test sets a
 * mode, a pose or velocities and calls the module directly, so order matters: a physics step
 * between setting a velocity and reading it may change it.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>

#include "engine/core/Log.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/ConfigurableJointExtensions.h"
#include "game/character/PhysicsModule.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using ActiveRagdoll::BALANCE_MODE;
using ActiveRagdoll::ConfigurableJointExtensions;
using ActiveRagdoll::JointDriveConfig;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

// Angles are in degrees. Elsewhere the no-turn rotation is written Quaternion(1, 0, 0, 0), with
// the w part first.
Quaternion Rx(float degrees) { return Engine::AngleAxis(degrees, {1, 0, 0}); }
Quaternion Ry(float degrees) { return Engine::AngleAxis(degrees, {0, 1, 0}); }
Quaternion Rz(float degrees) { return Engine::AngleAxis(degrees, {0, 0, 1}); }

float Degrees(const Quaternion& a, const Quaternion& b) { return Engine::Angle(a, b); }

struct TargetCase {
    const char* name;
    Vector3 axis, secondaryAxis;
    Quaternion target, start;
    Quaternion expected;  // worked out by hand from the joint frame
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is added on its own because PhysicsFixture already brings in the test base
// class; TestWithParam would bring in a second one.
class JointTargets : public TestSupport::PhysicsFixture, public ::testing::WithParamInterface<TargetCase> {};

// The joint frame J looks along axis x secondary with up = forward x axis;
// the target is inverse(J) x inverse(target) x start x J. A turn about the
// joint's own axis always lands on the joint frame's x.
TEST_P(JointTargets, LocalTargetsMatchHandComputedQuaternions) {
    const TargetCase& c = GetParam();
    auto* joint = GameObject::Create("Joint")->AddComponent<Engine::ConfigurableJoint>();
    joint->SetAxis(c.axis);
    joint->SetSecondaryAxis(c.secondaryAxis);
    // Capture starts before the call, so the zero count at the end shows that a joint left in its
    // default space takes a local target without complaint.
    Engine::LogCapture log;
    ConfigurableJointExtensions::SetTargetRotationLocal(*joint, c.target, c.start);
    // The difference is judged as one angle with a small tolerance, because products of float
    // quaternions do not come out exact.
    EXPECT_LT(Degrees(joint->TargetRotation(), c.expected), 0.01f) << c.name;
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

// With J = identity only inverse(target) x start is left: a target of 30 degrees from a start of
// 10 gives -30 + 10 = -20 about x.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointTargets,
    ::testing::Values(
        // J = identity.
        TargetCase{"x axis", {1, 0, 0}, {0, 1, 0}, Rx(30), Quaternion(1, 0, 0, 0), Rx(-30)},
        TargetCase{"x axis from a start pose", {1, 0, 0}, {0, 1, 0}, Rx(30), Rx(10), Rx(-20)},
        // forward = z x y = -x, up = -x x z = y: J = Ry(-90), so a turn about z becomes one about x.
        TargetCase{"z axis", {0, 0, 1}, {0, 1, 0}, Rz(30), Quaternion(1, 0, 0, 0), Rx(-30)},
        // forward = y x z = x, up = x x y = z: J takes x to y, so a turn about y becomes one about x.
        TargetCase{"y axis", {0, 1, 0}, {0, 0, 1}, Ry(30), Quaternion(1, 0, 0, 0), Rx(-30)},
        // A turn off the axis keeps its size: about the secondary axis (y) on the z-axis joint,
        // J^-1 y = y, so it stays about y.
        TargetCase{"z axis, turned about y", {0, 0, 1}, {0, 1, 0}, Ry(40), Quaternion(1, 0, 0, 0), Ry(-40)}),
    [](const auto& info) {
        // Test names may not hold spaces or commas, so "z axis, turned about y" becomes
        // z_axis__turned_about_y. Names must still differ after this, or the suite cannot register
        // them.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The cast above matters because isalnum is undefined for a negative char.
        return name;
    });

// Gives the tests that take no parameter a suite of their own, since TEST_P and TEST_F cannot
// share one.
struct JointTargetSpaces : TestSupport::PhysicsFixture {};

// The wrong form for the joint's space is reported but not refused, so each half checks both the
// message and the resulting target. No axes are set here, and the expected values are those of an
// identity joint frame.
TEST_F(JointTargetSpaces, EachFormLogsWhenUsedOnTheOtherSpaceAndStillSetsTheTarget) {
    auto* joint = GameObject::Create("Joint")->AddComponent<Engine::ConfigurableJoint>();
    {
        Engine::LogCapture log;
        joint->SetConfiguredInWorldSpace(true);
        ConfigurableJointExtensions::SetTargetRotationLocal(*joint, Rx(30), Quaternion(1, 0, 0, 0));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                                 "SetTargetRotationLocal should not be used with joints that are configured in world "
                                 "space. For world space joints, use SetTargetRotation."));
        EXPECT_LT(Degrees(joint->TargetRotation(), Rx(-30)), 0.01f);
        // Drops the error just provoked, so that the next count covers the matching call alone.
        log.Clear();
        ConfigurableJointExtensions::SetTargetRotation(*joint, Rx(30), Rx(10));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
        // start x inverse(target) in the middle.
        EXPECT_LT(Degrees(joint->TargetRotation(), Rx(-20)), 0.01f);
    }
    // A fresh capture for the opposite mismatch; the first one ended with its block.
    Engine::LogCapture log;
    joint->SetConfiguredInWorldSpace(false);
    ConfigurableJointExtensions::SetTargetRotation(*joint, Rz(50), Quaternion(1, 0, 0, 0));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "SetTargetRotation must be used with joints that are configured in world space. For local "
                             "space joints, use SetTargetRotationLocal."));
    EXPECT_LT(Degrees(joint->TargetRotation(), Rz(-50)), 0.01f);
}

// A two-body rig floating without gravity: a torso and an arm on a joint,
// an animated copy with the same names, the modules and a collision manager.
struct SmallRig : TestSupport::PhysicsFixture {
    // One settings object goes to both the rig and the balance module. The drag test changes it
    // after creation and expects the next BalanceStep to use the new value.
    std::shared_ptr<Game::Character::PlayerSettings> settings = std::make_shared<Game::Character::PlayerSettings>();
    GameObject* root = nullptr;
    ActiveRagdoll::ActiveRagdoll* rig = nullptr;
    ActiveRagdoll::PhysicsModule* balance = nullptr;
    Game::Character::CollisionCheckManager* manager = nullptr;
    Engine::Rigidbody* torso = nullptr;
    Engine::Rigidbody* arm = nullptr;
    Engine::ConfigurableJoint* joint = nullptr;
    Engine::Transform* animatedArm = nullptr;

    SmallRig() {
        // These values all differ from one another, so a setting applied to the wrong body
        // property shows up in the creation test. They must be filled in before the root wakes.
        settings->solverIterations = 9;
        settings->velocitySolverIterations = 3;
        settings->maxAngularVelocity = 33.0f;
        settings->maxDepenetrationVelocity = 4.0f;
        settings->stabilizerJointDrive = {500.0f, 50.0f, 200.0f};
        settings->upRightTorqueCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);

        root = GameObject::Create("Hero");
        root->SetActive(false);  // wakes once everything is wired, as a template does
        GameObject* animated = GameObject::Create("Animated", root);
        GameObject* animatedPelvis = GameObject::Create("Pelvis", animated);
        // Bones are paired with joints by name, so this "Arm" must keep the same name as the
        // physical one below.
        animatedArm = GameObject::Create("Arm", animatedPelvis)->GetTransform();
        GameObject* physical = GameObject::Create("Physical", root);
        GameObject* pelvis = Box("Pelvis", {0, 2, 0}, {0.3f, 0.2f, 0.2f}, 10.0f, physical);
        GameObject* armObject = Box("Arm", {0.3f, 2, 0}, {0.3f, 0.1f, 0.1f}, 2.0f, pelvis);
        torso = pelvis->GetComponent<Engine::Rigidbody>();
        arm = armObject->GetComponent<Engine::Rigidbody>();
        // Without gravity the bodies do not fall, so the speeds the tests read come from what they
        // set or from the rig itself.
        for (Engine::Rigidbody* body : {torso, arm}) body->SetUseGravity(false);
        joint = armObject->AddComponent<Engine::ConfigurableJoint>();
        joint->SetConnectedBody(torso);
        // Both drives are set before the body part is built and the root wakes. The strength test
        // takes 100/10/50 and 80/8/40 as the values for a scale of 1.
        joint->SetAngularXDrive({100.0f, 10.0f, 50.0f});
        joint->SetAngularYZDrive({80.0f, 8.0f, 40.0f});

        rig = root->AddComponent<ActiveRagdoll::ActiveRagdoll>();
        rig->playerSettings = settings;
        rig->_animatedTorso = animatedPelvis->GetTransform();
        rig->_physicalTorso = torso;
        rig->_bodyParts = {ActiveRagdoll::BodyPart("Arm", {joint})};
        root->AddComponent<ActiveRagdoll::AnimationModule>();
        balance = root->AddComponent<ActiveRagdoll::PhysicsModule>();
        balance->playerSettings = settings;
        manager = root->AddComponent<Game::Character::CollisionCheckManager>();
        balance->SetCollisionCheckManager(manager);
        // Waking comes last: the components need their settings, bones, bodies and manager in
        // place by then. The step after it runs the woken rig once before the test body begins.
        root->SetActive(true);
        Steps(1);
    }
    // Gives both bodies the same known motion. Call it after the last step that poses the rig, as
    // that step could alter the velocities.
    void SetAllVelocities(const Vector3& v, const Vector3& w) {
        for (Engine::Rigidbody* body : {torso, arm}) {
            body->SetVelocity(v);
            body->SetAngularVelocity(w);
        }
    }
};

TEST_F(SmallRig, CreationFindsTheBonesJointsAndBodiesAndAppliesTheSettings) {
    ASSERT_EQ(rig->Joints.size(), 1u);
    EXPECT_EQ(rig->Joints[0].Get(), joint);
    ASSERT_EQ(rig->AnimatedBones.size(), 1u);
    EXPECT_EQ(rig->AnimatedBones[0].Get(), animatedArm) << "matched by name";
    // The stabiliser's own body also sits under "Physical" but is not counted here: the list holds
    // just the torso and the arm.
    EXPECT_EQ(rig->Rigidbodies.size(), 2u);
    for (Engine::Rigidbody* body : {torso, arm}) {
        EXPECT_EQ(body->SolverIterations(), 9);
        EXPECT_EQ(body->SolverVelocityIterations(), 3);
        EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 33.0f);
        EXPECT_FLOAT_EQ(body->MaxDepenetrationVelocity(), 4.0f);
    }
    // The result points into _bodyParts itself rather than at a copy, so growing that vector would
    // leave it dangling. An unknown name gives null.
    EXPECT_EQ(rig->GetBodyPart("Arm"), &rig->_bodyParts[0]);
    EXPECT_EQ(rig->GetBodyPart("Tail"), nullptr);

    // The stabiliser: under the torso's parent, kinematic, holding the torso with the settings' drive.
    GameObject* stabilizer = root->FindChild("Physical/Stabilizer");
    ASSERT_NE(stabilizer, nullptr);
    EXPECT_TRUE(stabilizer->GetComponent<Engine::Rigidbody>()->IsKinematic());
    auto* holder = stabilizer->GetComponent<Engine::ConfigurableJoint>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ConnectedBody(), torso);
    // The rig starts in the stabiliser mode, so the drive is already set without any
    // SetBalanceMode call.
    EXPECT_EQ(balance->StabilizerJointDrive(), settings->stabilizerJointDrive);
}

TEST_F(SmallRig, StrengthScalesFromTheCapturedDrivesWithoutCompounding) {
    ActiveRagdoll::BodyPart& part = rig->_bodyParts[0];
    part.SetStrengthScale(0.5f);
    EXPECT_EQ(joint->AngularXDrive(), (Engine::JointDrive{50.0f, 5.0f, 25.0f}));
    EXPECT_EQ(joint->AngularYZDrive(), (Engine::JointDrive{40.0f, 4.0f, 20.0f}));
    // Scaling starts again from the captured 100, giving 200. Had it built on the 0.5 before it,
    // the result would be 100 x 0.5 x 2 = 100.
    rig->SetStrengthScaleForAllBodyParts(2.0f);
    EXPECT_EQ(joint->AngularXDrive(), (Engine::JointDrive{200.0f, 20.0f, 100.0f}));
    EXPECT_EQ(joint->AngularYZDrive(), (Engine::JointDrive{160.0f, 16.0f, 80.0f}));
    EXPECT_FLOAT_EQ(part.StrengthScale(), 2.0f);
    part.SetStrengthScale(0.0f);
    EXPECT_EQ(joint->AngularXDrive(), (Engine::JointDrive{0.0f, 0.0f, 0.0f}));
    // A part whose joint is gone keeps working on the rest.
    ActiveRagdoll::BodyPart broken("Broken", {Engine::Ref<Engine::ConfigurableJoint>()});
    // This part is not in the rig's list, so it is initialised by hand; Init and the scaling both
    // have to skip the empty reference.
    broken.Init();
    broken.SetStrengthScale(3.0f);
    EXPECT_FLOAT_EQ(broken.StrengthScale(), 3.0f);
}

TEST_F(SmallRig, OnlyTheStabiliserModeTouchesTheStabiliserDrive) {
    const JointDriveConfig drive = settings->stabilizerJointDrive;
    // The drive is cleared on the way out of STABILIZER_JOINT, not on entry to the other mode,
    // which is why the later change to NONE leaves {1, 2, 3} alone.
    balance->SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
    EXPECT_EQ(balance->StabilizerJointDrive(), JointDriveConfig::ZERO) << "cleared when leaving the stabiliser";
    balance->SetStabilizerJointDrive({1, 2, 3});  // a drive set by hand in another mode stays
    balance->SetBalanceMode(BALANCE_MODE::NONE);
    EXPECT_EQ(balance->StabilizerJointDrive(), (JointDriveConfig{1, 2, 3}));
    balance->StartBalance();
    balance->StopBalance();
    EXPECT_EQ(balance->StabilizerJointDrive(), (JointDriveConfig{1, 2, 3}));
    // Entering the stabiliser mode overwrites the hand-set {1, 2, 3} with the drive from the
    // settings.
    balance->SetBalanceMode(BALANCE_MODE::STABILIZER_JOINT);
    EXPECT_EQ(balance->StabilizerJointDrive(), drive);
    balance->SetStabilizerJointDrive({4, 5, 6});
    balance->SetBalanceMode(BALANCE_MODE::STABILIZER_JOINT);  // the same mode: nothing
    EXPECT_EQ(balance->StabilizerJointDrive(), (JointDriveConfig{4, 5, 6}));
}

TEST_F(SmallRig, TorsoDragIsQuadraticAndNeverTurnsTheSpinRound) {
    settings->customTorsoAngularDrag = 0.05f;
    balance->SetBalanceMode(BALANCE_MODE::NONE);
    torso->SetAngularVelocity({0, 0, 10});
    // Called directly, with no physics step, so the change in spin is the drag's alone. The loss
    // is taken whole per call, with no time step in it: 10 squared x 0.05 = 5.
    balance->BalanceStep();
    EXPECT_NEAR(torso->AngularVelocity().z, 5.0f, 1e-4f);  // 10 - 100 x 0.05
    torso->SetAngularVelocity({0, 0, -30});
    balance->BalanceStep();
    EXPECT_NEAR(glm::length(torso->AngularVelocity()), 0.0f, 1e-4f) << "30 - 45 would spin it the other way";
}

TEST_F(SmallRig, PushFreesAConstrainedTorso) {
    torso->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
    rig->Push({0, 0, 20}, Engine::ForceMode::Impulse);
    EXPECT_EQ(torso->Constraints(), Engine::RigidbodyConstraints::None);
    // An impulse of 20 on the 10 kg torso gives 20 / 10 = 2 m/s. It is read before any step, so
    // the joint has not yet passed part of it to the arm.
    EXPECT_NEAR(torso->Velocity().z, 2.0f, 1e-3f);
    rig->EnablePhysic(false);
    EXPECT_TRUE(torso->IsKinematic());
    rig->EnablePhysic(true);
    EXPECT_FALSE(torso->IsKinematic());
}

TEST_F(SmallRig, ResetTorsoRotationTurnsTheTorsoBackAndLetsItGoAtRest) {
    // The rotation to return to is the one the torso had at creation, here no turn at all.
    EXPECT_LT(Degrees(rig->startTorsoRotation, Quaternion(1, 0, 0, 0)), 0.01f);
    torso->GetTransform()->SetLocalRotation(Rz(80));
    Steps(1);
    rig->ResetTorsoRotation();
    EXPECT_TRUE(torso->IsKinematic()) << "held while it turns";
    Steps(5);
    EXPECT_TRUE(torso->IsKinematic());
    // The turn is still under way after five steps and must be over after these fifteen more, with
    // the torso handed back to the physics.
    Steps(15);  // 0.25 s and a little
    EXPECT_FALSE(torso->IsKinematic());
    EXPECT_LT(Degrees(torso->GetTransform()->LocalRotation(), rig->startTorsoRotation), 1.0f);
    // The arm is carried round by its joint, so its speed shows whether the turn left any swing
    // behind after the release.
    EXPECT_LT(glm::length(arm->Velocity()), 0.05f);
}

struct FreezeCase {
    const char* name;
    float tiltDegrees;
    bool canReset;
    bool ready;
    bool frozen;
};
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class UprightFreeze : public SmallRig, public ::testing::WithParamInterface<FreezeCase> {};

// Within 1.8 degrees of upright on ready feet the whole body is held still;
// beyond it, or without readiness or permission, the torque acts instead.
TEST_P(UprightFreeze, HoldsTheBodyStillOnlyWhenUprightReadyAndAllowed) {
    const FreezeCase& c = GetParam();
    // Leaving the stabiliser mode also clears its drive, so the freeze or the torque is what acts
    // on the torso.
    balance->SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
    balance->SetCanResetVelocities(c.canReset);
    // The rig comes out of its constructor ready to jump, so only the unready case needs a call.
    if (!c.ready) manager->ResetCanJump();
    torso->GetTransform()->SetRotation(Rx(c.tiltDegrees));
    Steps(1);
    // Set after the step, so that BalanceStep meets exactly these velocities. Any that survive
    // mean the body was not frozen.
    SetAllVelocities({1, 2, 3}, {0.5f, 0, 0});
    balance->BalanceStep();
    // Compared with exactly zero because the freeze clears velocities outright; mere damping would
    // leave a remainder and count as not still. The arm is included to show that the hold covers
    // more than the torso.
    const bool still = glm::length(torso->Velocity()) == 0.0f && glm::length(arm->Velocity()) == 0.0f &&
                       glm::length(arm->AngularVelocity()) == 0.0f;
    EXPECT_EQ(still, c.frozen) << c.name;
}

// 1.7 and 2.2 degrees lie on either side of the 1.8 degree limit. The last two cases keep the 1
// degree tilt that freezes and take away one condition each.
INSTANTIATE_TEST_SUITE_P(Cases, UprightFreeze,
                         ::testing::Values(FreezeCase{"upright", 1.0f, true, true, true},
                                           FreezeCase{"just inside", 1.7f, true, true, true},
                                           FreezeCase{"just outside", 2.2f, true, true, false},
                                           FreezeCase{"resets switched off", 1.0f, false, true, false},
                                           FreezeCase{"not ready to jump", 1.0f, true, false, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(SmallRig, UprightTorqueTurnsATiltedTorsoBackUp) {
    balance->SetBalanceMode(BALANCE_MODE::UPRIGHT_TORQUE);
    // 30 degrees is far outside the freeze limit, so the torque acts even though the rig is ready.
    torso->GetTransform()->SetRotation(Rx(30));
    Steps(1);
    // Clears the motion left by the posing step, so the spin read at the end was gained after this
    // point.
    SetAllVelocities(Vector3(0.0f), Vector3(0.0f));
    balance->BalanceStep();
    // A torque changes the velocity only when the physics advances, so one step must follow
    // BalanceStep before the spin is read.
    Steps(1);
    EXPECT_LT(torso->AngularVelocity().x, -0.01f) << "about -x, back toward upright";
}

}  // namespace
