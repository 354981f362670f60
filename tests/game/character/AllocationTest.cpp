// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <memory>

#include "engine/di/Container.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/CollisionChecker.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/HeroScope.h"
#include "tests/support/HeroWorld.h"
#include "game/character/PlayerController.h"
#include "tests/support/TempDir.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/FlipController.h"
#include "game/character/PhysicsModule.h"

namespace {

using Game::Character::CollisionCheckManager;
using Game::Character::CollisionChecker;

struct SensorSteps : TestSupport::PhysicsFixture {};

// A hero standing on the ground, jumping in place every 0.4 s: the sensors
// see their contacts, the manager evaluates every step and raises its events.
TEST_F(SensorSteps, EvaluatingAndRaisingAllocatesNothing) {
    Ground();
    Engine::GameObject* foot = Box("Foot", {0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}, 1.0f);
    auto* sensor = foot->AddComponent<CollisionChecker>();
    auto* manager = Engine::GameObject::Create("Hero")->AddComponent<CollisionCheckManager>();
    manager->checkers = {sensor};
    manager->jumpCheckers = {sensor};
    manager->SetIsActive(true);
    int changes = 0;
    manager->JumpStateChanged.Add([&](bool) { ++changes; }).Release();
    manager->CollisionStateChanged.Add([&](bool) { ++changes; }).Release();
    auto* rb = foot->GetComponent<Engine::Rigidbody>();
    auto cycle = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            if (i % 20 == 0) {
                manager->ResetCanJump();
                rb->AddForce({0, 1.5f, 0}, Engine::ForceMode::VelocityChange);
            }
            Steps(1);
        }
    };
    cycle(200);  // warm-up: the physics world's lists reach their size

    const long before = TestSupport::HeapAllocations();
    const int changesBefore = changes;
    cycle(200);
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "heap allocations in 200 steps";
    EXPECT_GE(changes - changesBefore, 20);  // the steps did the work: every jump left and landed
}

}  // namespace

namespace {

// The shipped hero through stand, crouch with the magnet, a jump with its
// spin held in the air and a landing on the upright torque: every physics
// step of the rig and its modules, the animator and the flip's speed check.
TEST(HeroSteps, AStandCrouchJumpAndLandingCycleAllocatesNothing) {
    TestSupport::HeroWorld world{TestSupport::SourceDir() / "assets"};
    ASSERT_TRUE(world.Ready());
    world.Frames(10);
    int jumps = 0;
    auto cycle = [&] {
        world.balance->SetBalanceMode(ActiveRagdoll::BALANCE_MODE::STABILIZER_JOINT);
        world.animation->PlayIdle();
        world.Frames(40);
        world.animation->PlaySitAnimation(true);
        for (int i = 0; i < 40; ++i) {
            world.flip->TryUseMagnet();
            world.Frames(1);
        }
        world.balance->SetBalanceMode(ActiveRagdoll::BALANCE_MODE::NONE);
        world.animation->PlayRotateAnimation();
        world.flip->ResetJumpCount();
        if (world.flip->TryFlip(0.5f)) ++jumps;
        world.checks->ResetCanJump();
        for (int i = 0; i < 50; ++i) {
            if (i > 15) world.flip->TryAirFlip((i - 15) * 0.02f);
            world.Frames(1);
        }
        world.animation->PlayLandingLegAnimation();
        world.balance->SetBalanceMode(ActiveRagdoll::BALANCE_MODE::UPRIGHT_TORQUE);
        world.Frames(60);
    };
    cycle();
    cycle();  // warm-up: every list of the physics world and the animator has reached its size

    const long before = TestSupport::HeapAllocations();
    cycle();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "heap allocations in one cycle of 190 frames";
    EXPECT_EQ(jumps, 3) << "every cycle jumped";
}

}  // namespace

namespace {

// The controller's frame work with its touch input: standing idle, then a
// long hold crouching and charging (the held gesture every frame), then in the
// air after the release. Only the press and the release themselves may allocate.
TEST(PlayerControllerFrames, StandingHoldingAndFlyingAllocateNothing) {
    TestSupport::HeroScope scope{TestSupport::SourceDir() / "assets"};
    ASSERT_TRUE(scope.Spawn());
    Game::Character::PlayerController* player = scope.Player();
    scope.Seconds(1.0f);
    long before = TestSupport::HeapAllocations();
    scope.Frames(50);
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "standing";

    const double t = scope.script.Elapsed();
    scope.script.Press(t, 0, TestSupport::HeroScope::Spot()).Release(t + 1.4, 0);
    scope.Frames(15);
    before = TestSupport::HeapAllocations();
    scope.Frames(40);
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "holding";
    EXPECT_GT(player->accumulateForceTime, 0.5f);

    for (int i = 0; i < 100 && player->successFlipCount == 0; ++i) scope.Frames(1);
    ASSERT_EQ(player->successFlipCount, 1);
    scope.Frames(2);
    before = TestSupport::HeapAllocations();
    scope.Frames(20);
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "flying";
}

}  // namespace
