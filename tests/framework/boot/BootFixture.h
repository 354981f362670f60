#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/boot/CoreLoader.h"
#include "framework/commands/AbstractWaiter.h"
#include "framework/commands/IAppSubLoader.h"
#include "tests/support/TempDir.h"
#include "tests/support/FrameSteps.h"

namespace BootTest {

namespace Loading = Movra::Modules::Core::Loading;
namespace Commands = Movra::Core::Commands;

// A waiter that notes its order when it runs and completes (at once, or
// when told) with a chosen result.
class TestWaiter final : public Commands::AbstractWaiter {
public:
    // The list is not owned and may be null; it has to outlive the run. With completeAtOnce false
    // the waiter stays pending until Finish is called, and the result given here is not used.
    TestWaiter(int order, std::vector<int>* ran, bool completeAtOnce = true, bool result = true)
        : m_order(order), m_ran(ran), m_completeAtOnce(completeAtOnce), m_result(result) {}
    int Order() const override { return m_order; }
    void Finish(bool result) { Complete(result); }
    bool Started() const { return m_started; }

protected:
    void Execute() override {
        m_started = true;
        // The order is noted before completing, so a waiter that fails appears in the list too:
        // order -90 with result false still leaves {-90}.
        if (m_ran) m_ran->push_back(m_order);
        if (m_completeAtOnce) Complete(m_result);
    }

private:
    int m_order;
    std::vector<int>* m_ran;
    bool m_completeAtOnce;
    bool m_result;
    bool m_started = false;
};

// A sub-loader driven by the test: its command completes when Finish is called.
class TestSubLoader final : public Commands::IAppSubLoader {
public:
    class Command final : public Commands::AbstractCommand {
    public:
        // Does not complete, so whoever runs the command keeps waiting until the test calls
        // Finish.
        void Execute() override { executed = true; }
        void Finish(bool result) { OnCompleted(result); }
        bool executed = false;
    };

    Engine::ReactiveProperty<float>& LoadingProgress() override { return progress; }
    // Each call makes a new command and keeps it, so the test finishes the one handed out last.
    // The null answer plays a sub-loader that has nothing to run.
    std::shared_ptr<Commands::AbstractCommand> GetLoader() override {
        if (!giveCommand) return nullptr;
        command = std::make_shared<Command>();
        return command;
    }

    Engine::ReactiveProperty<float> progress{0.0f};
    std::shared_ptr<Command> command;
    bool giveCommand = true;
};

// A frame loop on the simulated clock, a World, and an assets folder whose
// build list has the boot scene (0) and, unless told otherwise, the game
// scene (1). Builds the boot objects in code the way the boot scene lays
// them out: everything under the CoreLoader's root object.
struct BootFixture : ::testing::Test, TestSupport::FrameSteps {
    // The order of these members matters, as they are destroyed in reverse: the scene manager goes
    // before the assets and the world it refers to, and the loop and the folder go last.
    TestSupport::TempDir dir;
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    std::unique_ptr<Engine::Assets> assets;
    std::unique_ptr<Engine::SceneManager> scenes;
    std::shared_ptr<Loading::BootTrace> trace = std::make_shared<Loading::BootTrace>();

    // The boot objects.
    Loading::CoreLoader* loader = nullptr;
    // The fixture does not own the boot objects; they belong to the scene. A second MakeLoader
    // call overwrites these pointers, so a test that still needs the first loader has to save it.
    Loading::LoadingScreenController* screen = nullptr;
    Loading::SplashScreenController* splash = nullptr;
    Engine::UI::Slider* bar = nullptr;
    Engine::UI::Text* percent = nullptr;
    Engine::UI::Image* icon = nullptr;
    Engine::GameObject* logo = nullptr;
    Engine::GameObject* gameName = nullptr;
    Engine::GameObject* camera = nullptr;

    // The event is reached through a static call and not through one loader, while handlers
    // capture locals of a test. Keeping the connections here ends them together with that test.
    std::vector<Engine::EventHandle> bootCompletedHandlers;
    ~BootFixture() override {
        bootCompletedHandlers.clear();  // dropping a connection removes its handler
    }

    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Opens the assets folder and loads the boot scene.
    void OpenBuild(bool withGameScene = true) {
        Write("catalogue.json", R"({"assets": []})");
        Write("scenes/boot.json", R"({"name": "Boot", "roots": []})");
        Write("scenes/game.json", R"({"name": "Game", "roots": [{"name": "GameMarker"}]})");
        // The build index is the position in this list: Boot is 0 and Game is 1. Without the
        // second entry the boot has no next scene to load.
        Write("scenes/build.json", withGameScene ? R"({"scenes": [{"name": "Boot", "path": "scenes/boot.json"},
                                                                  {"name": "Game", "path": "scenes/game.json"}]})"
                                                 : R"({"scenes": [{"name": "Boot", "path": "scenes/boot.json"}]})");
        assets = std::make_unique<Engine::Assets>(dir.Path(), &loop);
        scenes = std::make_unique<Engine::SceneManager>(world, *assets);
        auto op = scenes->LoadSceneAsync(0);
        // Loading advances with the frames, so the loop has to run; ten frames is the limit.
        for (int i = 0; i < 10 && !op.IsDone(); ++i) loop.RunFrame();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(op.Succeeded()) << op.Error();
    }

    Engine::Scene* BootScene() const { return scenes->GetSceneByBuildIndex(0); }

    // The CoreLoader hierarchy in the boot scene (or the active scene).
    Loading::CoreLoader* MakeLoader(bool useQuendix, std::shared_ptr<Loading::IWaitersController> waiters,
                                    std::shared_ptr<Loading::AppSubLoadersController> subLoaders) {
        // Without OpenBuild there is no scene manager, so the objects go into the active scene, or
        // into a new one when there is none.
        Engine::Scene* scene = scenes ? BootScene() : world.ActiveScene();
        if (!scene) scene = world.CreateScene("Loose");
        // The scope lasts until the function returns, so it covers the wiring at the end as well
        // as the creation of the objects.
        Engine::World::ConstructionScope construction(world);
        Engine::GameObject* root = scene->CreateGameObject("CoreLoader");
        auto* core = root->AddComponent<Loading::CoreLoader>();
        camera = Engine::GameObject::Create("BootCamera", root);

        Engine::GameObject* canvas = Engine::UI::CreateUIObject("LoadingCanvas", root);
        Engine::GameObject* screenObject = Engine::UI::CreateUIObject("LoadingScreen", canvas);
        // Starts hidden, so a test that later finds the screen active knows that the boot showed
        // it.
        screenObject->SetActive(false);
        screen = screenObject->AddComponent<Loading::LoadingScreenController>();
        Engine::GameObject* barObject = Engine::UI::CreateUIObject("ProgressBar", screenObject);
        bar = barObject->AddComponent<Engine::UI::Slider>();
        percent = Engine::UI::CreateUIObject("Percent", screenObject)->AddComponent<Engine::UI::Text>();
        icon = Engine::UI::CreateUIObject("GameIcon", screenObject)->AddComponent<Engine::UI::Image>();
        logo = Engine::UI::CreateUIObject("PublisherLogo", screenObject);
        gameName = Engine::UI::CreateUIObject("GameName", screenObject);
        screen->m_progressBar = bar;
        screen->m_percent = percent;
        screen->m_gameIcon = icon;
        // The two icons have different names, so a test can tell from the sprite which one was
        // chosen.
        screen->m_androidIcon = "game_icon_android";
        screen->m_iosIcon = "game_icon";
        screen->m_quendixLogo = logo;
        screen->m_gameNameText = gameName;

        Engine::GameObject* splashObject = Engine::UI::CreateUIObject("Splash", canvas);
        splashObject->SetActive(false);
        splash = splashObject->AddComponent<Loading::SplashScreenController>();
        auto controller = Engine::LoadAnimatorController(SplashControllerPath());
        // This cannot be an ASSERT, which needs a function returning void.
        EXPECT_TRUE(controller.Ok()) << controller.error;
        auto* animator = splashObject->AddComponent<Engine::Animator>(controller.controller);
        splash->m_animator = animator;

        core->m_splashScreenController = splash;
        core->m_loadingScreenController = screen;
        core->m_camera = camera;
        core->SetUseQuendixLoadings(useQuendix);
        core->SetServices(std::move(waiters), std::move(subLoaders), trace);
        loader = core;
        return core;
    }

    // Defined in BootSequenceTest.cpp, which therefore has to be linked into a program that uses
    // MakeLoader.
    static std::string SplashControllerPath();

    // Runs frames until `done` or `limit` frames; answers whether `done` held.
    bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            // Asked before each frame, so no frame runs when the condition already holds; the last
            // return covers the state after the final frame.
            if (done()) return true;
            loop.RunFrame();
        }
        return done();
    }
};

}  // namespace BootTest
