#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "game/character/ILevelStartPoint.h"

namespace Game::Character {
class PlayerController;
namespace SkinModule {
class SkinController;
}
}  // namespace Game::Character

namespace Game::Shop::Data {
class ShopData;
}

namespace TestSupport {

// A level-result sink that counts what it is told.
class CountingLevelResult final : public Movra::GameCore::Gameplay::ILevelResult {
public:
    int fails = 0, completes = 0, restarts = 0;
    Engine::Event<>& OnLevelCompleteEvent() override { return m_complete; }
    Engine::Event<>& OnLevelRestartEvent() override { return m_restart; }
    Engine::Event<>& OnLevelFailEvent() override { return m_fail; }
    void OnLevelComplete() override { ++completes, m_complete.Invoke(); }
    void OnLevelRestart() override { ++restarts, m_restart.Invoke(); }
    void OnLevelFail() override { ++fails, m_fail.Invoke(); }

private:
    Engine::Event<> m_complete, m_restart, m_fail;
};

// A start point registered in the game data, as a level view registers its own.
class TestStartPoint final : public Engine::Component, public Game::Character::ILevelStartPoint {
public:
    Engine::Transform* StartPlayerPoint() const override { return GetTransform(); }
};

// The shipped assets in a world of their own on a simulated 50 Hz clock (one
// fixed step per frame): an application container (settings in memory, the
// shop catalogue and record, recording haptics) and a level scope holding
// the hero's installer, with a ground, a start point and scripted touches.
class HeroScope {
public:
    struct Options {
        bool levelResult = true;  // bind a counting level-result sink
        bool startPoint = true;   // register a start point at (0, 0, 2)
        double framesPerSecond = 50.0;  // the simulated frame clock (the physics steps at 50 Hz)
    };
    explicit HeroScope(const std::filesystem::path& assetsRoot) : HeroScope(assetsRoot, Options{}) {}
    HeroScope(const std::filesystem::path& assetsRoot, Options options);
    ~HeroScope();

    // The equipped hero, input on; false when none was made.
    bool Spawn();
    void Frames(int n);
    void Seconds(float s) { Frames(static_cast<int>(s * m_framesPerSecond + 0.5)); }
    Game::Character::PlayerController* Player() const;
    // Where a scripted finger presses (middle of the screen, not over any UI).
    static Engine::Vector2 Spot() { return {270.0f, 480.0f}; }

    Engine::FrameLoop loop;
    Engine::World world;
    Engine::Scene* scene;
    Engine::PhysicsWorld physics;
    Engine::Assets assets;
    std::shared_ptr<Engine::Platform::SettingsStore> store;
    std::shared_ptr<Engine::Platform::RumbleHaptics> haptics = std::make_shared<Engine::Platform::RumbleHaptics>(false);
    std::shared_ptr<CountingLevelResult> levelResult;
    std::unique_ptr<Engine::DI::Container> app;
    std::unique_ptr<Engine::DI::Container> level;
    std::shared_ptr<Game::Character::SkinModule::SkinController> skins;
    std::shared_ptr<Game::Shop::Data::ShopData> shop;
    TestStartPoint* start = nullptr;
    Engine::Input::ScriptedTouches script{loop};

private:
    double m_framesPerSecond;
};

}  // namespace TestSupport
