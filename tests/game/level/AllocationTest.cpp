// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include "game/level/LevelProgressController.h"
#include "game/level/Obstacles/BaseObstacle.h"
#include "game/level/Obstacles/ObstacleRotation.h"
#include "game/level/Obstacles/ObstacleTrajectoryMovement.h"
#include "game/level/Obstacles/ObstaclesController.h"
#include "tests/game/level/LevelFixture.h"
#include "tests/support/CountingAllocator.h"

namespace LevelTests {
namespace {

using namespace Movra::GameCore::Gameplay::Obstacles;

// A level in play: a spinner and a shuttle move on every step, the hero rests
// on the platform and reports its position every step as it does every frame.
TEST_F(LevelFixture, StepsOfALevelInPlayAllocateNothing) {
    Level();
    GameObject* group = GameObject::Create("Obstacles", root);
    auto* obstacles = group->AddComponent<ObstaclesController>();
    GameObject* bar = Box("Bar", {0, 2, 4}, {2, 0.3f, 0.3f}, 1.0f, group);
    bar->GetComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    auto* spin = group->AddComponent<ObstacleRotation>();
    spin->rotateRoot = bar;
    GameObject* block = Box("Block", {-1, 2, 6}, {0.5f, 0.5f, 0.5f}, 1.0f, group);
    block->GetComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    auto* path = group->AddComponent<ObstacleTrajectoryMovement>();
    path->moveRoot = block;
    path->path = {GameObject::Create("A", group), GameObject::Create("B", group)};
    path->path[0]->GetTransform()->SetPosition({-1, 2, 6});
    path->path[1]->GetTransform()->SetPosition({1, 2, 6});
    for (auto* movement : std::initializer_list<BaseObstacleMovement*>{spin, path}) {
        auto* obstacle = GameObject::Create("Obstacle", group)->AddComponent<BaseObstacle>();
        obstacle->obstacleMovement = movement;
        obstacles->allObstacles.push_back(obstacle);
    }
    view->levelComponents.push_back(obstacles);
    Show();
    view->StartLevel();
    Movra::GameCore::Gameplay::LevelProgressController progress(gameData);
    float last = -1.0f;
    Engine::Connection listening = progress.OnLevelProgressChanged.Add([&](float p) { last = p; });
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            progress.PlayerUpdatePosition(Hero()->HipsPosition());
        }
    };
    run(100);  // warm-up

    const Engine::Quaternion before = bar->GetTransform()->Rotation();
    const long allocations = TestSupport::HeapAllocations();
    run(150);
    EXPECT_EQ(TestSupport::HeapAllocations() - allocations, 0) << "heap allocations in 150 steps";
    EXPECT_GT(glm::angle(glm::inverse(before) * bar->GetTransform()->Rotation()), 0.1f);  // the steps did the work
    EXPECT_FLOAT_EQ(last, 0.0f);
}

}  // namespace
}  // namespace LevelTests
