/*
 * Sets up the game core for tests: an application container with player data, a sub-container for
 * the core, and a world run by a simulated clock. SetUp prepares only the application side, so a
 * test can first change the configurations and levels. It then calls BuildCore, and after that
 * CreateStateMachine, which needs the core container. Frames moves the loop forward, and StateName
 * tells which state the machine has reached.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/gamecore/Installer.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "game/flow/CustomStates.h"
#include "tests/support/TempDir.h"

namespace TestSupport {

// The application container with player data over an in-memory store, a
// world on a simulated clock, and the game core's container built from its
// installer with configurations made in code.
struct GameCoreFixture : ::testing::Test {
    // Must stay above the world, which takes a reference to it when it is constructed; members are
    // made in the order they are declared.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    TempDir dir;
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::CreateMemorySettingsStore();
    Engine::DI::Container app{"App"};
    // Null until BuildCore runs. Declared after the application container it is created from, so
    // it is destroyed first.
    std::unique_ptr<Engine::DI::Container> core;
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::User::User> user;
    std::shared_ptr<Movra::GameCore::Main::GameCoreConfig> config =
        std::make_shared<Movra::GameCore::Main::GameCoreConfig>();
    std::shared_ptr<Movra::GameCore::Main::GameCoreAnalyticsConfig> analyticsConfig =
        std::make_shared<Movra::GameCore::Main::GameCoreAnalyticsConfig>();
    std::shared_ptr<Movra::GameCore::Levels::LevelsConfig> levels =
        std::make_shared<Movra::GameCore::Levels::LevelsConfig>();
    std::shared_ptr<Movra::GameCore::Gameplay::StateManagerProxy> proxy;
    Movra::GameCore::Main::GameCoreModule* module = nullptr;
    // The target frame rate is static and would carry over into later tests, so the value found at
    // the start is kept here and put back in TearDown.
    int savedFrameRate = Engine::Time::targetFrameRate;

    void SetUp() override {
        // Registered before CreateStateMachine loads the controller that is built from these
        // states.
        Game::Flow::RegisterFlowStates();
        // The configuration shares the levels object, so a test can fill levels directly.
        config->m_levelsConfig = levels;
        app.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        app.Build(&loop);
        user = app.Resolve<Modules::Core::Modules::Scripts::Model::User::User>();
    }
    void TearDown() override { Engine::Time::targetFrameRate = savedFrameRate; }

    // The module part installs the game core's bindings, as the module loader has it do.
    void BuildCore() {
        core = app.CreateSubContainer("GameCore");
        core->Bind<Movra::GameCore::Main::GameCoreConfig>().FromInstance(config);
        // The configuration was made outside the container, so it is queued to get its
        // dependencies when the container is built.
        core->QueueForInject(config);
        core->Bind<Movra::GameCore::Main::GameCoreAnalyticsConfig>().FromInstance(analyticsConfig);
        module = Engine::GameObject::Create("GameCoreModule")->AddComponent<Movra::GameCore::Main::GameCoreModule>();
        // The order matters: bindings go in before Build, and the module is injected and the proxy
        // resolved only once the container is built.
        module->InstallBindings(*core);
        core->Build(&loop);
        module->Inject(*core);
        proxy = core->Resolve<Movra::GameCore::Gameplay::StateManagerProxy>();
    }

    // The game state machine asset on a new object, injected by the game core container.
    Engine::Animator* CreateStateMachine(
        const std::function<void(Engine::Animator&)>& beforeInject = [](Engine::Animator&) {}) {
        auto loaded = Engine::LoadAnimatorController((SourceDir() / "assets/controllers/game_flow.json").string());
        EXPECT_TRUE(loaded.Ok()) << loaded.error;
        auto* object = Engine::GameObject::Create("GameFlow");
        auto* animator = object->AddComponent<Engine::Animator>(loaded.controller);
        // Gives the caller a chance to change the animator while it has its controller but no
        // injected dependencies yet.
        beforeInject(*animator);
        animator->Inject(*core);
        return animator;
    }

    // Returns a copy of the name of the current state on layer 0, so the text stays valid after
    // the machine moves on.
    std::string StateName(Engine::Animator& animator) const {
        return std::string(animator.GetCurrentStateInfo(0).Name());
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame();
    }

    // Puts a text file into the temporary directory, replacing one of the same name. The parent
    // directories are created first because an output stream does not make them, and the temporary
    // stream closes at the end of its statement, so the text can be read as soon as this returns.
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // The repeat flag comes last here so that it can have a default, while the returned value
    // lists it second; keep the two orders apart when adding a field.
    static Movra::GameCore::Levels::LevelConfig Entry(std::string id, std::vector<std::string> subLevels,
                                                      bool repeat = true) {
        return {std::move(id), repeat, std::move(subLevels)};
    }
};

}  // namespace TestSupport
