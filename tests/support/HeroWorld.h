#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Assets.h"
#include "engine/scene/World.h"

namespace ActiveRagdoll {
class ActiveRagdoll;
class AnimationModule;
class PhysicsModule;
}  // namespace ActiveRagdoll

namespace Game::Character {
class CollisionCheckManager;
class FlipController;
}  // namespace Game::Character

namespace TestSupport {

// The shipped hero (assets/hero/Hero.json with its settings) standing on a
// flat ground in a world of its own, on a simulated 50 Hz clock: one fixed
// step per frame.
class HeroWorld {
public:
    explicit HeroWorld(const std::filesystem::path& assetsRoot);
    ~HeroWorld();

    bool Ready() const { return hero != nullptr; }
    void Frames(int n);

    Engine::FrameLoop loop;
    Engine::World world;
    Engine::Scene* scene;
    Engine::PhysicsWorld physics;
    Engine::Assets assets;

    Engine::GameObject* hero = nullptr;
    ActiveRagdoll::ActiveRagdoll* rig = nullptr;
    ActiveRagdoll::AnimationModule* animation = nullptr;
    ActiveRagdoll::PhysicsModule* balance = nullptr;
    Game::Character::FlipController* flip = nullptr;
    Game::Character::CollisionCheckManager* checks = nullptr;
};

}  // namespace TestSupport
