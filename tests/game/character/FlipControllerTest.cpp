/*
 * Exercises the flip controller without a hero asset: the range remapping, who may jump and when,
 * the force of a jump, its spread over the bodies, and the speed clamp, magnet and air spin around
 * it. A shared fixture wires the controller to settings, two leg points and a collision manager,
 * and the tests then change those settings or add bodies before calling in. The pure results
 * (remapping, force vector, permission) are compared as tables of cases. The rest is read from the
 * velocities of real rigid bodies, at once after the call or after a physics step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Time.h"
#include "game/character/BodyPart.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/CollisionChecker.h"
#include "game/character/FlipController.h"
#include "game/character/FlipSettings.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Game::Character::FlipController;
using Game::Character::FlipSettings;

// Compares per component with a tolerance of 0.001, since the expected vectors are hand-worked
// decimals; `what` names the case in a failure.
void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

struct MapCase {
    float value, oldMin, oldMax, newMin, newMax, expected;
};
// GoogleTest finds this by argument lookup and uses it to print the parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << "Map(" << c.value << ", " << c.oldMin << ", " << c.oldMax << ", " << c.newMin << ", " << c.newMax << ")";
}

class FlipMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(FlipMap, RemapsAndKeepsWithinTheNewRangeWhicheverWayRound) {
    const MapCase& c = GetParam();
    EXPECT_FLOAT_EQ(FlipController::Map(c.value, c.oldMin, c.oldMax, c.newMin, c.newMax), c.expected);
}

// Either range may run backwards. For 0.25 in 1..0 onto 0..10 the fraction is (0.25 - 1) / (0 - 1)
// = 0.75, giving 7.5; for 0.25 in 0..1 onto 1..0 the result is 1 - 0.25 = 0.75. Clamping has to
// sort the ends of the new range first, or the reversed cases would come out wrong.
INSTANTIATE_TEST_SUITE_P(Cases, FlipMap,
                         ::testing::Values(MapCase{0.5f, 0, 1, 0, 1, 0.5f},      // plain
                                           MapCase{1.5f, 0, 2, 0, 1, 0.75f},     // a charge of 1.5 of 2 s
                                           MapCase{3.0f, 0, 2, 0, 1, 1.0f},      // held past the hold time
                                           MapCase{-1.0f, 0, 2, 0, 1, 0.0f},     // below the range
                                           MapCase{0.25f, 0, 1, 1, 0, 0.75f},    // reversed new range
                                           MapCase{2.0f, 0, 1, 1, 0, 0.0f},      // reversed, clamped low
                                           MapCase{-2.0f, 0, 1, 1, 0, 1.0f},     // reversed, clamped high
                                           MapCase{0.25f, 1, 0, 0, 10, 7.5f},    // reversed old range
                                           MapCase{0.0f, 0, 0, 0, 1, 1.0f},      // empty old range: from its start on, the end
                                           MapCase{-0.1f, 0, 0, 0, 1, 0.0f}));  // and below it, the start

// A flip controller with its own settings, points and a collision manager
// whose readiness the test sets; no bodies unless a test adds them.
struct Flip : TestSupport::PhysicsFixture {
    // The controller holds this same object, so a test can change a setting after construction and
    // the next call sees it.
    std::shared_ptr<FlipSettings> settings = std::make_shared<FlipSettings>();
    FlipController* flip = nullptr;
    Game::Character::CollisionCheckManager* manager = nullptr;
    GameObject* foot = nullptr;
    GameObject* knee = nullptr;

    // Settings, manager and leg points are all assigned before the single step, so the components
    // meet their first frame fully wired. The manager is never activated here and has no sensors,
    // so its readiness changes only when a test lowers it.
    Flip() {
        GameObject* hero = GameObject::Create("Hero");
        manager = hero->AddComponent<Game::Character::CollisionCheckManager>();
        flip = hero->AddComponent<FlipController>();
        flip->flipSettings = settings;
        flip->collisionCheckManager = manager;
        foot = GameObject::Create("FootPoint", hero);
        knee = GameObject::Create("KneePoint", hero);
        flip->footPoint = foot->GetTransform();
        flip->kneePoint = knee->GetTransform();
        SetLegs({0, 1, 0});
        // Flat curves make the force independent of the charge: base 10 and extra up force 3 at
        // every charge from 0 to 1. Tests about charging replace the base curve.
        settings->baseForceCurve = Engine::AnimationCurve::Constant(0, 1, 10);
        settings->baseUpForceCurve = Engine::AnimationCurve::Constant(0, 1, 3);
        Steps(1);
    }
    // With the foot at the origin, the knee's position is itself the foot-to-knee vector. Only its
    // direction counts: a length of 2 straight up gives the same 15 as a length of 1.
    void SetLegs(const Vector3& footToKnee) {
        foot->GetTransform()->SetPosition({0, 0, 0});
        knee->GetTransform()->SetPosition(footToKnee);
    }
    // Readiness starts up, so true needs no action; this can lower the flag but not raise it
    // again.
    void SetReady(bool ready) {
        if (!ready) manager->ResetCanJump();
    }
};

struct PermissionCase {
    const char* name;
    bool ready;
    bool canDoubleJump;
    int countBefore;
    bool allowed;
    int countAfter;
};
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from a GoogleTest fixture, so the parameter comes in through
// WithParamInterface instead of TestWithParam, which would bring a second test base.
class JumpPermission : public Flip, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(JumpPermission, FollowsTheGroundAndAirRules) {
    const PermissionCase& c = GetParam();
    settings->canDoubleJump = c.canDoubleJump;
    SetReady(c.ready);
    // Sets the count directly, so a case can start in the air without making the earlier jumps.
    flip->countJump = c.countBefore;
    EXPECT_EQ(flip->TryFlip(0.5f), c.allowed) << c.name;
    EXPECT_EQ(flip->countJump, c.countAfter) << c.name;
}

// On the ground a jump is allowed whatever the count. In the air it needs the double jump setting
// and a count of exactly 1, so both 0 and 2 are refused. A refused try must leave the count as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, JumpPermission,
    ::testing::Values(PermissionCase{"ground", true, false, 0, true, 1},
                      PermissionCase{"ground again before the count is reset", true, false, 1, true, 2},
                      PermissionCase{"air without double jump", false, false, 1, false, 1},
                      PermissionCase{"air with double jump after one jump", false, true, 1, true, 2},
                      PermissionCase{"a third try in the air", false, true, 2, false, 2},
                      PermissionCase{"air with double jump but no jump from the ground", false, true, 0, false, 0}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "a third
        // try in the air" becomes "a_third_try_in_the_air". The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

struct ForceCase {
    const char* name;
    Vector3 footToKnee;
    float addAngle;
    Vector3 expected;  // base 10, up curve 3
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class JumpForce : public Flip, public ::testing::WithParamInterface<ForceCase> {};

// force = base x dir + (0, base / 2, 0), and 3 more up only when the force
// points within 0.95 (dot) of the depth axis.
TEST_P(JumpForce, PointsAlongTheLegsWithTheExtraUpForceOnlyAlongTheDepthAxis) {
    const ForceCase& c = GetParam();
    SetLegs(c.footToKnee);
    settings->addAngleForce = c.addAngle;
    ExpectNear(flip->VectorForce(0.5f), c.expected, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JumpForce,
    ::testing::Values(
        ForceCase{"straight up", {0, 2, 0}, 0, {0, 15, 0}},
        // (0, -0.5, 0.866) x 10 + (0, 5, 0) = (0, 0, 8.66): exactly forward, gets the up force.
        ForceCase{"forward and down", {0, -0.5f, 0.8660254f}, 0, {0, 3, 8.660254f}},
        // (0, -0.3, 0.954) x 10 + (0, 5, 0) = (0, 2, 9.54): dot 0.979 > 0.95.
        ForceCase{"just inside the cone", {0, -0.3f, 0.9539392f}, 0, {0, 5, 9.539392f}},
        // (0, 0, 1) x 10 + (0, 5, 0) = (0, 5, 10): dot 0.894, no up force.
        ForceCase{"level forward", {0, 0, 1}, 0, {0, 5, 10}},
        // Up turned 90 degrees about world x points along +z.
        ForceCase{"tilted by the angle", {0, 1, 0}, 90, {0, 5, 10}},
        ForceCase{"sideways", {1, 0, 0}, 0, {10, 5, 0}}),
    [](const auto& info) {
        // Names must stay distinct after the replacement, because GoogleTest rejects duplicates:
        // two cases differing only in punctuation would collide.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The charge is divided by the hold time before the curve is read. With 2 s, a charge of 1 reads
// the curve at 0.5, which is 6, and the upward half adds 3, making 9. The legs point straight up,
// so the depth-axis bonus stays out of these sums.
TEST_F(Flip, ChargeIsNormalisedByTheHoldTimeAndHeldLongerGivesTheFullForce) {
    settings->forceHoldTime = 2.0f;
    settings->baseForceCurve = Engine::AnimationCurve::Linear(0, 4, 1, 8);
    ExpectNear(flip->VectorForce(0.0f), {0, 6, 0}, "no charge: the curve at 0");
    ExpectNear(flip->VectorForce(1.0f), {0, 9, 0}, "half the hold time");
    ExpectNear(flip->VectorForce(2.0f), {0, 12, 0}, "the hold time");
    ExpectNear(flip->VectorForce(5.0f), flip->VectorForce(2.0f), "past the hold time");
}

// Two limbs: one resting on the ground, one floating. Only the one in contact
// takes its share (force x forceCeff); the hips always take theirs, the torque
// bodies get their spin.
TEST_F(Flip, OnlyLimbsInContactTakeTheJumpForce) {
    Ground();
    GameObject* standing = Box("Foot", {0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}, 2.0f);
    GameObject* floating = Box("Hand", {3, 2, 0}, {0.2f, 0.2f, 0.2f}, 1.0f);
    floating->GetComponent<Engine::Rigidbody>()->SetUseGravity(false);
    GameObject* hips = Box("Hips", {-3, 2, 0}, {0.3f, 0.2f, 0.2f}, 10.0f);
    auto* hipsBody = hips->GetComponent<Engine::Rigidbody>();
    hipsBody->SetUseGravity(false);
    // Raises the cap on spin so that it does not cut the torque's effect.
    hipsBody->SetMaxAngularVelocity(100.0f);
    auto* foot = standing->AddComponent<Game::Character::BodyPart>();
    foot->forceCeff = 0.5f;
    auto* hand = floating->AddComponent<Game::Character::BodyPart>();
    flip->bodyParts = {foot, hand};
    flip->hipsRb = hipsBody;
    flip->hipsRbForceCeff = 2.0f;
    flip->torqueRbs = {hipsBody};
    settings->baseTorqueForce = 1.0f;
    // Keeps the hips' speed clamp far above the 30 expected below; a low limit would hide the
    // hips' share.
    settings->maxVelocityMagnitude = 1000.0f;
    Steps(10);
    ASSERT_TRUE(foot->IsCollision());
    ASSERT_FALSE(hand->IsCollision());
    // The resting foot may carry a small velocity from the contact solver, so the jump's share is
    // measured as a difference.
    const Vector3 footBefore = standing->GetComponent<Engine::Rigidbody>()->Velocity();

    // The velocities are read with no step in between, so gravity and contacts cannot alter them.
    // Masses of 2 and 10 kg do not enter the expected numbers: the shares are velocity changes.
    ASSERT_TRUE(flip->TryFlip(0.5f));
    ExpectNear(standing->GetComponent<Engine::Rigidbody>()->Velocity() - footBefore, {0, 7.5f, 0}, "foot: 15 x 0.5");
    ExpectNear(floating->GetComponent<Engine::Rigidbody>()->Velocity(), {0, 0, 0}, "hand: nothing");
    ExpectNear(hipsBody->Velocity(), {0, 30, 0}, "hips: 15 x 2");
    EXPECT_LT(hipsBody->AngularVelocity().x, -1.0f) << "spun about -x";
}

// The hips are clamped on the frame of the jump and for 0.35 s after it;
// the frame on which the countdown runs out no longer clamps.
TEST_F(Flip, HipsSpeedIsClampedForAThirdOfASecondAfterTheJump) {
    GameObject* hips = Box("Hips", {-3, 2, 0}, {0.3f, 0.2f, 0.2f}, 10.0f);
    auto* body = hips->GetComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    flip->hipsRb = body;
    settings->maxVelocityMagnitude = 4.0f;
    ASSERT_TRUE(flip->TryFlip(1.0f));
    EXPECT_NEAR(glm::length(body->Velocity()), 4.0f, 1e-3f) << "the jump's own frame";
    int clampedFrames = 0;
    for (int frame = 1; frame <= 25; ++frame) {
        // The speed is pushed back to 9 before every frame. Without gravity a body once clamped to
        // 4 would stay near 4, and the end of the clamping could not be seen.
        body->SetVelocity({0, 0, 9});
        Steps(1);
        const float speed = glm::length(body->Velocity());
        // The 0.01 margin absorbs rounding. A frame that leaves the 9 alone must also find no
        // speed check still running.
        if (speed < 4.01f) ++clampedFrames;
        else EXPECT_EQ(flip->RunningSpeedChecks(), 0) << "frame " << frame;
    }
    // 0.35 s of 0.02 s frames: 17 frames left above zero (0.35 - 17 x 0.02 = 0.01).
    EXPECT_EQ(clampedFrames, 17);
}

TEST_F(Flip, MagnetTurnsTheHipsForwardAndRefusesWithinFiveDegrees) {
    GameObject* hips = Box("Hips", {-3, 2, 0}, {0.3f, 0.2f, 0.2f}, 10.0f);
    auto* body = hips->GetComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    flip->hipsRb = body;
    Steps(1);

    hips->GetTransform()->SetLocalRotation(Engine::Euler(31.0f, 0, 0));  // 4 degrees short of (35, 0, 0)
    EXPECT_FALSE(flip->TryUseMagnet());

    hips->GetTransform()->SetLocalRotation(Engine::Euler(-20.0f, 0, 0));  // 55 degrees short
    // Clears any spin, so what is measured after the step comes from the magnet.
    body->SetAngularVelocity(Vector3(0.0f));
    EXPECT_TRUE(flip->TryUseMagnet());
    Steps(1);
    EXPECT_GT(body->AngularVelocity().x, 0.1f) << "about +x, toward the take-off pose";

    // Landing on the legs and standing only on the feet: the magnet waits.
    settings->landingOnLeg = true;
    // No sensor touches anything here, so the answer falls back to the readiness flag, which this
    // test never lowers.
    EXPECT_TRUE(manager->OnlyCanJumpCollision());
    EXPECT_FALSE(flip->TryUseMagnet());
}

// Compares spins with each other instead of with fixed numbers, so the result does not depend on
// the box's inertia or the default torque strength.
TEST_F(Flip, AirFlipRampsItsTorqueAlongTheCurve) {
    GameObject* chest = Box("Chest", {-3, 2, 0}, {0.3f, 0.3f, 0.3f}, 1.0f);
    auto* body = chest->GetComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMaxAngularVelocity(1000.0f);
    // Drag would take away part of the spin during the step; the cap above is raised for the same
    // reason, to keep spin proportional to torque.
    body->SetAngularDrag(0.0f);
    flip->torqueRbs = {body};
    settings->airTorqueVector = {-1, 0, 0};
    settings->torqueAccelerationTime = 1.0f;
    settings->airTorqueCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    Steps(1);
    // Each reading starts from rest and covers one step, so the four do not add up. The sign is
    // flipped because the torque is about -x.
    auto spinFrom = [&](float time) {
        body->SetAngularVelocity(Vector3(0.0f));
        flip->TryAirFlip(time);
        Steps(1);
        return -body->AngularVelocity().x;
    };
    const float none = spinFrom(0.0f);
    const float half = spinFrom(0.5f);
    const float full = spinFrom(1.0f);
    const float past = spinFrom(3.0f);
    EXPECT_NEAR(none, 0.0f, 1e-4f);
    EXPECT_GT(half, 0.0f);
    // On a straight curve over 1 s, time 0.5 reads 0.5 and time 1 reads 1, hence the factor of
    // two. Time 3 is held at the curve's end.
    EXPECT_NEAR(full, 2.0f * half, 1e-3f);
    EXPECT_NEAR(past, full, 1e-4f);
}

}  // namespace
