// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <memory>

#include "engine/di/Container.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/CollisionChecker.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/CountingAllocator.h"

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
    manager->JumpStateChanged.Add([&](bool) { ++changes; });
    manager->CollisionStateChanged.Add([&](bool) { ++changes; });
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
