#include "app/Application.h"

#include <filesystem>
#include <iostream>

#include <cmath>

#include "app/DemoScene.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "framework/analytics/RemoteConfigValues.h"
#include "framework/boot/AppContainerPreparation.h"
#include "framework/boot/BootTrace.h"
#include "framework/boot/CoreLoader.h"
#include "framework/data/DataInstaller.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/UIInstaller.h"
#include "framework/ui/UIManager.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/ModulesController.h"
#include "game/meta/RateUsModule.h"
#include "game/ui/UIPanels.h"

namespace App {

namespace {

std::unique_ptr<Engine::IClock> MakeClock(bool headless) {
    if (headless) return std::make_unique<Engine::SimulatedClock>(60.0);
    auto real = std::make_unique<Engine::RealClock>();
    real->SetPacing(Engine::Time::targetFrameRate);
    return real;
}

}  // namespace

Application::Application(AppOptions options) : m_options(std::move(options)) {
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (ec) Engine::Log::Error("Cannot create the data folder '{}': {}", m_options.dataDir, ec.message());

    m_loop = std::make_unique<Engine::FrameLoop>(MakeClock(m_options.headless));
    if (!m_options.headless) {
        m_renderer = Engine::Renderer::Create(*m_loop);
        if (!m_renderer) {
            // The renderer said why; the same program runs on without a window.
            m_options.headless = true;
            m_loop.reset();
            m_loop = std::make_unique<Engine::FrameLoop>(MakeClock(true));
        }
    }
    m_world = std::make_unique<Engine::World>(*m_loop);
    m_physics = std::make_unique<Engine::PhysicsWorld>(*m_world);
    // Sound everywhere: SDL's dummy driver plays silently where there is no device.
    m_audio = std::make_unique<Engine::Platform::AudioDevice>();
    m_audio->Open();
    // Touches reach the game the same way windowed (SDL) and headless (scripted).
    Engine::Input::Install(*m_loop);
    if (m_renderer) BuildDemoScene();

    m_settings = Engine::Platform::OpenSettingsStore(m_options.dataDir);
    m_settings->AttachToFrameLoop(*m_loop);
    StartBoot();

    if (!m_options.screenshotPath.empty()) {
        if (m_renderer) {
            m_renderer->ScheduleScreenshot(m_options.screenshotPath, m_options.screenshotAt);
        } else {
            Engine::Log::Error("No screenshot '{}': there is no window to take it from", m_options.screenshotPath);
            m_screenshotMissed = true;
        }
    }
}

Application::~Application() {
    Movra::Modules::Core::Loading::CoreLoader::OnBootCompleted().RemoveAllOf(this);
    m_container.reset();
    m_renderer.reset();
    m_scenes.reset();
    m_physics.reset();  // detaches the bodies of objects that outlive it
    m_world.reset();
    m_audio.reset();
    m_assets.reset();
    if (m_settings) m_settings->DetachFromFrameLoop();
    m_settings.reset();  // flushes what is still pending
    m_loop.reset();
}

void Application::StartBoot() {
    namespace Loading = Movra::Modules::Core::Loading;
    // Before any configuration asset loads, so every one gets the remote values.
    Movra::Core::Analytics::RemoteConfigValues::InstallFromDataFolder(m_options.dataDir);
    m_assets = std::make_unique<Engine::Assets>(Engine::FindAssetsRoot(m_options.assetsDir), m_loop.get());
    m_scenes = std::make_unique<Engine::SceneManager>(*m_world, *m_assets);

    Loading::CoreLoader::OnBootCompleted().Add(this, &Application::OnBootCompleted);
    m_bootTrace = std::make_shared<Loading::BootTrace>();
    m_container = std::make_unique<Engine::DI::Container>("Application");
    Loading::PrepareApplicationContainer(*m_container, m_bootTrace);
    // The modules of LoaderConfigs; their sub-loader loads the player data too.
    Game::Meta::RateUs::RegisterRateUs();
    Movra::Modules::PrepareModulesInstallation(*m_container);
    // Player data over the settings store.
    m_container->Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(m_settings));
    // The panel manager reads the game's panel registry when it is created.
    Game::UI::UIPanels::Register();
    m_container->Installers().push_back(std::make_shared<Movra::UI::UIInstaller>(m_assets.get()));
    m_container->Build(m_loop.get());

    // Additive, so whatever the window shows until the game's scenes take
    // over stays; the CoreLoader removes the boot scene when it is done.
    Engine::SceneLoadOptions load;
    load.container = m_container.get();
    m_scenes->LoadSceneAsync(Loading::CoreLoader::BootSceneIndex, Engine::LoadSceneMode::Additive, std::move(load));
}

void Application::OnBootCompleted() {
    m_bootCompleted = true;
    Engine::Log::Info("Boot completed after {:.2f} s", Engine::Time::unscaledTime);
    if (m_options.showModule.empty()) {
        ShowWelcomePopup();
        return;
    }
    auto modules = m_container ? m_container->TryResolve<Movra::Modules::ModulesController>() : nullptr;
    if (!modules || !modules->TryShowModule(m_options.showModule))
        Engine::Log::Error("Module '{}' cannot be shown", m_options.showModule);
}

void Application::ShowWelcomePopup() {
    namespace MB = Movra::Modules::Core::UI::MessageBoards;
    auto manager = m_container ? m_container->TryResolve<Movra::UI::UIManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("No panel manager: the welcome pop-up is not shown");
        return;
    }
    m_report["panel_events"] = nlohmann::json::array();
    // The manager goes with the world, before the application.
    manager->EventPanelShow.Add([this](Movra::UI::UIPanel* panel) {
        m_report["panel_events"].push_back("shown " + panel->TypeName());
    });
    manager->EventPanelHide.Add([this](Movra::UI::UIPanel* panel) {
        m_report["panel_events"].push_back("hidden " + panel->TypeName());
        Engine::Log::Info("Panel {} hidden after {:.2f} s", panel->TypeName(), Engine::Time::unscaledTime);
    });
    auto data = std::make_shared<MB::ConfirmPopupPanelData>(
        "Welcome to Ragflip!", MB::UiMessageBoardButton(MB::UiMessageBoardButtonType::Ok, [] {
            Engine::Log::Info("Welcome pop-up confirmed after {:.2f} s", Engine::Time::unscaledTime);
        }));
    manager->ShowPanel<MB::ConfirmPopupPanel>(std::move(data), nullptr, [](Movra::UI::UIPanel*) {
        Engine::Log::Info("Welcome pop-up shown after {:.2f} s", Engine::Time::unscaledTime);
    });
}

void Application::ReportBoot() {
    if (!m_bootTrace) return;
    nlohmann::json targets = nlohmann::json::array();
    // Rounded to what the targets are (0.775, not 0.77499998...).
    for (float t : m_bootTrace->loadingTargets) targets.push_back(std::round(static_cast<double>(t) * 1e4) / 1e4);
    m_report["boot_phases"] = m_bootTrace->phases;
    m_report["loading_targets"] = std::move(targets);
    m_report["boot_completed"] = m_bootCompleted;
    if (auto modules = m_container ? m_container->TryResolve<Movra::Modules::ModulesController>() : nullptr)
        m_report["modules"] = modules->Container().ModuleNames();
}

bool Application::ShouldStop() {
    ++m_framesRun;
    if (m_options.frames && m_framesRun >= *m_options.frames) return true;
    if (m_options.seconds && Engine::Time::unscaledTime + 1e-9 >= *m_options.seconds) return true;
    return false;
}

int Application::Run() {
    if (m_options.frames != 0) m_loop->Run([this] { return ShouldStop(); });
    if (m_settings) m_settings->OnApplicationQuit();

    if (m_options.report) {
        ReportBoot();
        m_report["frames"] = m_framesRun;
        // Rounded to the microsecond: 180 frames read 3, not 2.9999999999999942.
        m_report["simulated_seconds"] = std::round(Engine::Time::unscaledTime * 1e6) / 1e6;
        m_report["headless"] = m_options.headless;
        std::cout << m_report.dump() << std::endl;
    }
    // A screenshot that was asked for and not written is a failed run.
    if (m_screenshotMissed) return 1;
    if (m_renderer && !m_options.screenshotPath.empty() &&
        m_renderer->Screenshot() != Engine::Renderer::ScreenshotState::Saved) {
        if (m_renderer->Screenshot() == Engine::Renderer::ScreenshotState::Pending)
            Engine::Log::Error("No screenshot '{}': the run ended before {} s", m_options.screenshotPath,
                               m_options.screenshotAt);
        return 1;
    }
    return 0;
}

}  // namespace App
