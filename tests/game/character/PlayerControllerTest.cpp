/*
 * Drives a spawned hero through touches and checks the state its controller leaves in physics,
 * input, haptics, camera and level result. Touches arrive in three ways: as timed presses in the
 * scope's script, as events invoked on the input controller, or as direct calls on the player.
 * Simulated time moves only while a test runs frames, at 0.02 s each, so a scripted touch has no
 * effect until enough frames have passed. Every fixture test starts from a new hero that has
 * already stood for a second.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/graphics/VirtualCamera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/character/AbilityController.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipController.h"
#include "game/character/FlipSettings.h"
#include "game/character/PhysicsModule.h"
#include "game/character/PlayerController.h"
#include "game/character/PlayerSettings.h"
#include "game/character/SkinController.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "game/input/GameInputController.h"
#include "tests/support/HeroScope.h"
#include "tests/support/TempDir.h"

namespace {

using ActiveRagdoll::BALANCE_MODE;
using Game::Character::PlayerController;
using TestSupport::HeroScope;

// The shipped hero spawned in its level scope, standing for a second.
struct Hero : ::testing::Test {
    // Declared first and so destroyed last: the input reference below is released before the scope
    // it came from.
    HeroScope scope{TestSupport::SourceDir() / "assets"};
    PlayerController* player = nullptr;
    std::shared_ptr<Game::Input::GameInputController> input;

    // A failed assertion here keeps the test body from running, so the tests can use player
    // without checking it for null.
    void SetUp() override {
        ASSERT_TRUE(scope.Spawn());
        player = scope.Player();
        input = scope.level->Resolve<Game::Input::GameInputController>();
        scope.Seconds(1.0f);
    }
    float HipsY() const { return player->HipsPosition().y; }
    // A press now, released `hold` seconds later.
    void Hold(double hold, double from = 0.02) {
        // Script times are absolute, so the press is placed relative to the time already elapsed.
        // At 1.0 s, Hold(0.25) presses at 1.02 and releases at 1.27. The call only queues the
        // touch; the caller has to run the frames.
        const double t = scope.script.Elapsed() + from;
        scope.script.Press(t, 0, HeroScope::Spot()).Release(t + hold, 0);
    }
    // Frames until the first jump has left the ground (at most 3 s).
    bool UntilJumped() {
        // Works for the first jump only: once the count is above zero it returns true without
        // running a frame.
        for (int i = 0; i < 150 && player->successFlipCount == 0; ++i) scope.Frames(1);
        return player->successFlipCount > 0;
    }
    // Returns the level's shared object, so a change takes effect on the hero under test. The
    // reference relies on the level scope keeping the object alive.
    Game::Character::FlipSettings& BaseSettings() {
        return *scope.level->Resolve<Game::Character::FlipSettings>();
    }
};

TEST_F(Hero, AShortHoldJumpsLandsOnTheFeetAndStandsWithTwoHeavyImpulses) {
    int jumped = 0;
    auto connection = player->OnJumped.Add([&] { ++jumped; });
    Hold(0.25);
    ASSERT_TRUE(UntilJumped());
    const float startY = HipsY();
    float apex = 0.0f;
    // Three seconds of frames cover the flight, the landing and the standing up, so the checks
    // below see the settled hero.
    for (int i = 0; i < 150; ++i) {
        scope.Frames(1);
        apex = std::max(apex, HipsY() - startY);
    }
    EXPECT_EQ(jumped, 1);
    EXPECT_EQ(player->successFlipCount, 1);
    EXPECT_EQ(player->totalFlipCount, 1);
    EXPECT_GT(apex, 0.2f);
    EXPECT_EQ(player->physicsModule->BalanceMode(), BALANCE_MODE::UPRIGHT_TORQUE);
    ASSERT_EQ(scope.haptics->Records().size(), 2u);  // the jump, the first touchdown
    for (const auto& record : scope.haptics->Records()) EXPECT_EQ(record.impact, Engine::Platform::HapticImpact::Heavy);
}

// A touchdown sooner than timeAfterFlip after the jump neither freezes the
// hero nor arches it, and the landing handler is gone until the next release.
TEST_F(Hero, ALandingBeforeTimeAfterFlipDoesNotStandTheHeroUp) {
    auto& checks = *player->collisionCheckManager;
    // Baseline for the handler counts below, because other subscribers may already be listening.
    const size_t handlers = checks.JumpStateChanged.Count();
    // Far longer than a short jump lasts, so the touchdown is certain to come before the delay is
    // over. The wait below gives up after 2 s, well inside these 10 s.
    scope.level->Resolve<Game::Character::PlayerSettings>()->timeAfterFlip = 10.0f;
    Hold(0.25);
    ASSERT_TRUE(UntilJumped());
    EXPECT_EQ(checks.JumpStateChanged.Count(), handlers + 2);  // release landing, landing impulse
    for (int i = 0; i < 100 && !checks.CanJump(); ++i) scope.Frames(1);
    ASSERT_TRUE(checks.CanJump()) << "never touched down";
    scope.Frames(1);
    EXPECT_FALSE(player->canLegLandingStabilize);
    EXPECT_NE(player->physicsModule->BalanceMode(), BALANCE_MODE::UPRIGHT_TORQUE);
    EXPECT_FALSE(player->characterInIdle);
    // Both handlers removed themselves at the touchdown although the hero was not stood up.
    EXPECT_EQ(checks.JumpStateChanged.Count(), handlers);
    // The delayed action is separate from the handlers and still waits for its 10 s.
    EXPECT_TRUE(player->LandingStabilizationPending());
}

TEST_F(Hero, ATouchFromTheInterfaceNeitherCrouchesChargesNorJumps) {
    Game::Input::TouchData ui;
    ui.wasOverUI = true;
    // Invoked directly on the input events, because the flag that marks the touch as the
    // interface's travels in the touch data.
    input->OnTouchStarted.Invoke(ui);
    for (int i = 0; i < 20; ++i) {
        input->OnTouchHeld.Invoke(ui);
        scope.Frames(1);
    }
    input->OnTouchFinished.Invoke(ui);
    // A touch that counted would have cleared this flag, as the first real touch does.
    EXPECT_TRUE(player->canStabilize);
    EXPECT_EQ(player->holdTime, 0.0f);
    EXPECT_EQ(player->accumulateForceTime, 0.0f);
    EXPECT_EQ(player->totalFlipCount, 0);
    EXPECT_EQ(player->successFlipCount, 0);
}

TEST_F(Hero, AReleaseInTheAirWithoutADoubleJumpOnlyResetsTheCharge) {
    Hold(0.25);
    ASSERT_TRUE(UntilJumped());
    scope.Seconds(0.2f);
    // Without this the second release might happen on the ground, where it would be an ordinary
    // jump.
    ASSERT_FALSE(player->collisionCheckManager->CanJump());
    int jumped = 0;
    auto connection = player->OnJumped.Add([&] { ++jumped; });
    // The first jump has already recorded its impulse, so only the change from here on counts. The
    // hero must also stay airborne until the last check, since a touchdown would add an impulse of
    // its own.
    const size_t impulses = scope.haptics->Records().size();
    Hold(0.1, 0.0);
    scope.Seconds(0.2f);
    // Every release of a counted touch raises the total, whether or not it leads to a jump; only
    // successFlipCount tells them apart.
    EXPECT_EQ(player->totalFlipCount, 2);
    EXPECT_EQ(player->successFlipCount, 1);
    EXPECT_EQ(jumped, 0);
    EXPECT_EQ(player->accumulateForceTime, 0.0f);
    EXPECT_EQ(scope.haptics->Records().size(), impulses);
}

TEST_F(Hero, WithTheJetpackSettingsExactlyOneJumpInTheAir) {
    scope.level->Resolve<Game::Character::AbilityController>()->SetAbility(Game::EAbilityType::Jetpack);
    // The ability change has to reach the flip controller's settings before the first jump, or the
    // second one would be refused.
    EXPECT_TRUE(player->flipControler->flipSettings->CanDoubleJump());
    Hold(0.25);
    ASSERT_TRUE(UntilJumped());
    scope.Seconds(0.15f);
    Hold(0.05, 0.0);
    scope.Seconds(0.15f);
    EXPECT_EQ(player->successFlipCount, 2);
    // The third release comes before any landing. It is counted in the total, 3, but the
    // successful jumps stay at 2.
    Hold(0.05, 0.0);
    scope.Seconds(0.15f);
    EXPECT_EQ(player->successFlipCount, 2) << "a third jump before touching down";
    EXPECT_EQ(player->totalFlipCount, 3);
}

TEST_F(Hero, ChargingAfterTheMagnetDoesNotChargeInTheAir) {
    BaseSettings().accumulateForceAfterMagneted = true;
    Hold(0.25);
    ASSERT_TRUE(UntilJumped());
    scope.Seconds(0.1f);
    // Held in the air: time passes, no charge.
    const double t = scope.script.Elapsed();
    scope.script.Press(t, 0, HeroScope::Spot()).Release(t + 0.3, 0);
    float charge = 0.0f, held = 0.0f;
    // Twelve frames are 0.24 s, less than the 0.3 s hold, so the finger is down throughout and no
    // release resets the values being sampled.
    for (int i = 0; i < 12; ++i) {
        scope.Frames(1);
        if (!player->collisionCheckManager->IsCollision()) charge = std::max(charge, player->accumulateForceTime);
        held = std::max(held, player->holdTime);
    }
    // Shows that the touch did reach the hero; otherwise a charge of zero would prove nothing.
    EXPECT_GT(held, 0.1f);
    EXPECT_EQ(charge, 0.0f);
}

// Before the first touch the floor edge sets balance and strengths; after it, never again.
TEST_F(Hero, TheFloorChangeBeforeTheFirstTouchSetsBalanceAndStrengths) {
    struct Case {
        bool onFloor;
        BALANCE_MODE mode;
        float head, right, left;
    };
    // The order matters: the settings change on the floor edge, and the hero starts on the ground.
    // It has to leave first so that coming back is a change too, and the second lift of -2 undoes
    // the first of +2.
    const Case cases[] = {{false, BALANCE_MODE::MANUAL_TORQUE, 0.1f, 0.05f, 0.05f},
                          {true, BALANCE_MODE::STABILIZER_JOINT, 1.0f, 1.0f, 1.0f}};
    auto& rig = *player->activeRagdoll;
    for (const Case& c : cases) {
        // Lifted off the ground (or put back) and held there by hand.
        const Engine::Vector3 lift(0, c.onFloor ? -2.0f : 2.0f, 0);
        // Kinematic bodies ignore gravity, so the hero stays where it is lifted. For the return
        // they become dynamic again and settle on the ground.
        for (auto& body : rig.Rigidbodies) body->SetIsKinematic(!c.onFloor);
        Engine::Transform* hips = rig.PhysicalTorso()->GetTransform();  // the bodies hang under it
        hips->SetPosition(hips->Position() + lift);
        // Leaves time for the sensors to report the new contact state and for the controller to
        // act on it.
        scope.Seconds(0.8f);
        SCOPED_TRACE(c.onFloor ? "on the floor" : "off the floor");
        EXPECT_EQ(player->isOnFloor, c.onFloor);
        EXPECT_EQ(player->physicsModule->BalanceMode(), c.mode);
        EXPECT_FLOAT_EQ(rig.GetBodyPart("Head Neck")->StrengthScale(), c.head);
        EXPECT_FLOAT_EQ(rig.GetBodyPart("Right Leg")->StrengthScale(), c.right);
        EXPECT_FLOAT_EQ(rig.GetBodyPart("Left Leg")->StrengthScale(), c.left);
    }
    // The first touch ends it for this hero.
    Hold(0.05);
    scope.Seconds(0.2f);
    // This flag is what lets floor changes set balance and strengths; the touch clears it.
    EXPECT_FALSE(player->canStabilize);
}

TEST_F(Hero, ThePushFailsTheLevelOnceAndReleasesTheCameraAfterHalfASecond) {
    Engine::VirtualCamera* camera = player->virtualCamera.Get();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->follow);
    player->Push({0, 2, -5}, Engine::ForceMode::VelocityChange);
    // The failure is reported within the call, before any frame runs, and the input is off at once
    // too. Only the camera waits.
    EXPECT_EQ(scope.levelResult->fails, 1);
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_EQ(input->OnTouchStarted.Count(), 0u);
    // 0.4 s falls before the half-second release and the further 0.2 s, 0.6 in all, after it, so
    // the two reads bracket the delay.
    scope.Seconds(0.4f);
    EXPECT_TRUE(camera->follow);
    scope.Seconds(0.2f);
    EXPECT_FALSE(camera->follow);
    EXPECT_FALSE(camera->lookAt);
    // Twice in a row fails twice; after the restart event no more.
    player->Push({0, 0, -1}, Engine::ForceMode::VelocityChange);
    EXPECT_EQ(scope.levelResult->fails, 2);
    scope.levelResult->OnLevelRestart();
    player->Push({0, 0, -1}, Engine::ForceMode::VelocityChange);
    EXPECT_EQ(scope.levelResult->fails, 2);
}

TEST_F(Hero, TheTutorialsTouchStepsJumpWithoutRaisingOnJumped) {
    int jumped = 0;
    auto connection = player->OnJumped.Add([&] { ++jumped; });
    player->TouchStarted();
    for (int i = 0; i < 12; ++i) {
        // The charge grows per call, so a caller that bypasses the gestures has to call this once
        // a frame for as long as the touch lasts.
        player->TouchHeld();
        scope.Frames(1);
    }
    EXPECT_GT(player->accumulateForceTime, 0.0f);
    player->TouchFinished();
    // No frame runs after TouchFinished: the jump is made inside the call.
    EXPECT_EQ(player->successFlipCount, 1);
    EXPECT_EQ(jumped, 0);
    // Input off: the hero's handlers are gone from the gestures; on: back, once each.
    player->SetInputEnabled(false);
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_EQ(input->OnTouchStarted.Count() + input->OnTouchHeld.Count() + input->OnTouchFinished.Count(), 0u);
    player->SetInputEnabled(true);
    // Called twice on purpose: enabling input that is already enabled must not subscribe again, or
    // each gesture would be handled twice.
    player->SetInputEnabled(true);
    EXPECT_EQ(input->OnTouchStarted.Count(), 1u);
    EXPECT_EQ(input->OnTouchHeld.Count(), 1u);
    EXPECT_EQ(input->OnTouchFinished.Count(), 1u);
}

TEST_F(Hero, TheTrampolinePreparationHoldsOffVelocityResetsUntilTheLanding) {
    player->PrepareTrampoline({0, 3, 0});
    EXPECT_FALSE(player->physicsModule->canResetVelocities);
    EXPECT_EQ(player->physicsModule->BalanceMode(), BALANCE_MODE::UPRIGHT_TORQUE);
    EXPECT_TRUE(player->characterInIdle);
    // Switched off here so that the check after the loop can show the landing switching it back
    // on.
    input->SetInputEnabled(false);
    for (int i = 0; i < 150 && !player->physicsModule->canResetVelocities; ++i) scope.Frames(1);
    EXPECT_TRUE(player->physicsModule->canResetVelocities) << "never landed";
    EXPECT_TRUE(input->InputEnabled());
    // The landing leaves no delayed action behind that could act on the hero later.
    EXPECT_EQ(player->PendingDelayedActions(), 0);
}

TEST_F(Hero, EachHerosLandingStabilisationIsItsOwn) {
    // A second hero in the same scope, beside the first.
    auto* other = scope.level->Resolve<Game::Character::SkinModule::SkinView::Factory>().get();
    std::string error;
    auto asset = scope.assets.LoadResource<Engine::TemplateAsset>("skins/classic");
    ASSERT_TRUE(asset);
    auto* view = other->Create(*asset, error);
    ASSERT_NE(view, nullptr) << error;
    // Three metres aside, so that the two ragdolls do not collide.
    view->GetTransform()->SetPosition({3, 0, 0});
    PlayerController* second = view->GetGameObject()->GetComponent<PlayerController>();
    scope.Seconds(1.0f);
    // The first jumps; the second jumps a moment later; neither cancels the other's.
    player->TouchStarted();
    scope.Frames(10);
    player->TouchFinished();
    EXPECT_TRUE(player->LandingStabilizationPending());
    scope.Frames(3);
    second->TouchStarted();
    scope.Frames(10);
    second->TouchFinished();
    // The second hero has just been released, 13 frames or 0.26 s after the first. A timer shared
    // between heroes would have been replaced or cancelled by now.
    EXPECT_TRUE(player->LandingStabilizationPending());
    EXPECT_TRUE(second->LandingStabilizationPending());
    // By the end of this wait 0.4 s have passed since the second release and 0.66 s since the
    // first, so both delays have to be over.
    scope.Seconds(0.4f);
    EXPECT_TRUE(player->canLegLandingStabilize);
    EXPECT_TRUE(second->canLegLandingStabilize);
}

TEST_F(Hero, ADestroyedHeroLeavesNoHandlerAndNoPendingKill) {
    player->Push({0, 0, -1}, Engine::ForceMode::VelocityChange);
    // The push removed the hero's input handlers. They are put back so that the destruction has
    // something to clean up.
    player->SetInputEnabled(true);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show. The
    // camera is expected to go with the hero.
    Engine::Ref<Engine::VirtualCamera> camera = player->virtualCamera;
    auto checks = Engine::Ref<Game::Character::CollisionCheckManager>(player->collisionCheckManager);
    // Other tweens may be running, so the test looks for a drop in the count and not for zero.
    const size_t tweensBefore = Engine::Tweens().ActiveCount();
    Engine::World::Current()->Destroy(player->GetGameObject());
    // The frame lets the destruction finish before the handler counts are read.
    scope.Frames(1);
    EXPECT_FALSE(camera);
    EXPECT_EQ(input->OnTouchStarted.Count() + input->OnTouchHeld.Count() + input->OnTouchFinished.Count(), 0u);
    EXPECT_LT(Engine::Tweens().ActiveCount(), tweensBefore) << "the kill after the push is still pending";
    EXPECT_EQ(scope.level->Resolve<Game::Character::AbilityController>()->OnAbilityChanged.Count(), 0u);
    EXPECT_EQ(scope.levelResult->OnLevelRestartEvent().Count(), 0u);
    scope.Seconds(1.0f);  // nothing fires on the dead hero (the sanitizers would see it)
}

// Without a level-result sink nothing subscribes to restarts and a push reports nothing.
TEST(HeroWithoutSink, PushesAndRestartsWithNothingToTell) {
    HeroScope scope(TestSupport::SourceDir() / "assets", {.levelResult = false, .startPoint = false});
    ASSERT_TRUE(scope.Spawn());
    PlayerController* player = scope.Player();
    // The sink is optional, so the push below has to work with a null pointer here.
    EXPECT_EQ(player->levelResult, nullptr);
    scope.Seconds(0.5f);
    player->Push({0, 0, -2}, Engine::ForceMode::VelocityChange);
    scope.Seconds(1.0f);
    // A push does not use this flag up, which matches the two failures in a row with a sink.
    EXPECT_TRUE(player->canFail);
    // The delayed camera release does not depend on the sink.
    EXPECT_FALSE(player->virtualCamera->follow);
}

}  // namespace
