#include "app/Application.h"

#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/OnDemandWebRequests.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/TouchStream.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AudioClipAsset.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/Renderer.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Assets.h"
#include "engine/graphics/SpriteAsset.h"
#include "engine/graphics/Sprites.h"
#include "engine/scene/SceneManager.h"
#include "framework/analytics/RemoteConfigValues.h"
#include "framework/boot/AppContainerPreparation.h"
#include "game/flow/CustomStates.h"
#include "game/autoplay/AutoplayBot.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/boot/BootTrace.h"
#include "framework/boot/CoreLoader.h"
#include "framework/commands/AssetsProvider.h"
#include "framework/commands/NetworkExtension.h"
#include "framework/commands/ICommand.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/User.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/UIInstaller.h"
#include "framework/ads/AdsStandInInstaller.h"
#include "framework/ui/UIManager.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/ModulesController.h"
#include "game/meta/RateUsModule.h"
#include "game/ui/UIPanels.h"

namespace App {

namespace {

namespace fs = std::filesystem;
namespace Loading = Movra::Modules::Core::Loading;

std::unique_ptr<Engine::IClock> MakeClock(bool headless) {
    if (headless) return std::make_unique<Engine::SimulatedClock>(60.0);
    // Windowed play holds the game's target frame rate, also when it changes it.
    auto real = std::make_unique<Engine::RealClock>();
    real->FollowTargetFrameRate();
    return real;
}

std::string BuildListNames(const std::vector<Engine::SceneManager::BuildEntry>& list) {
    std::string names;
    for (const auto& entry : list) names += (names.empty() ? "" : ", ") + entry.name;
    return names;
}

}  // namespace

Application::Application(AppOptions options, std::vector<std::shared_ptr<Engine::DI::Installer>> extraInstallers)
    : m_options(std::move(options)) {
    m_services.report = std::make_shared<Engine::RunReport>();
    if ((m_startFailure = CheckFolders())) return;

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
    // Sound everywhere: SDL's dummy driver plays silently where there is no
    // device. A headless run goes to it at once and never touches a sound card.
    m_services.audio = std::make_shared<Engine::Platform::AudioDevice>();
    Engine::Platform::AudioDevice::Settings audio;
    if (m_options.headless) {
        audio.driver = "dummy";
        // The silent driver's thread sleeps a chunk's length between mixes and
        // the close waits for it: short chunks keep a headless exit quick.
        audio.chunkSize = 256;
    }
    (void)m_services.audio->Open(audio);  // a failure is logged; the game runs on without sound
    // Touches reach the game the same way windowed (SDL) and headless (scripted).
    Engine::Input::Install(*m_loop);

    m_settings = Engine::Platform::OpenSettingsStore(m_options.dataDir);
    m_settings->AttachToFrameLoop(*m_loop);

    // Before any configuration asset loads, so every one gets the remote values.
    Movra::Core::Analytics::RemoteConfigValues::InstallFromDataFolder(m_options.dataDir, m_services.report);
    // The asset kinds the program loads (the "Preload" label holds sounds).
    Engine::Platform::RegisterAudioAssets();
    m_assets = std::make_unique<Engine::Assets>(Engine::FindAssetsRoot(m_options.assetsDir), m_loop.get());
    Engine::InstallSpriteResolver();
    m_scenes = std::make_unique<Engine::SceneManager>(*m_world, *m_assets);
    int gameSceneIndex = Loading::CoreLoader::GameSceneIndex;
    if (!m_options.scene.empty()) {
        const auto& list = m_scenes->BuildList();
        gameSceneIndex = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == m_options.scene) gameSceneIndex = static_cast<int>(i);
        if (gameSceneIndex <= Loading::CoreLoader::BootSceneIndex) {
            m_startFailure = UsageError(fmt::format("--scene: '{}' is not a scene of the build list after the boot ({})",
                                                    m_options.scene, BuildListNames(list)));
            return;
        }
    }
    StartBoot(std::move(extraInstallers), gameSceneIndex);

    for (const auto& shot : m_options.screenshots) {
        if (m_renderer) {
            m_renderer->ScheduleScreenshot(shot.path, shot.at);
        } else {
            Engine::Log::Error("No screenshot '{}': there is no window to take it from", shot.path);
            m_screenshotMissed = true;
        }
    }
}

Application::~Application() {
    Loading::CoreLoader::OnBootCompleted().RemoveAllOf(this);
    m_bot.reset();
    m_container.reset();
    Movra::Core::Commands::NetworkExtension::SetWebRequests({});
    Engine::Sprites::Clear();  // its resolver reads the assets, which go below
    m_renderer.reset();
    m_scenes.reset();
    m_physics.reset();  // detaches the bodies of objects that outlive it
    m_world.reset();
    m_services = AppServices{};  // the sound device outlives the sources of the world
    m_assets.reset();
    if (m_settings) m_settings->DetachFromFrameLoop();
    m_settings.reset();  // flushes what is still pending
    m_loop.reset();
}

std::optional<int> Application::CheckFolders() {
    std::error_code ec;
    fs::create_directories(m_options.dataDir, ec);
    if (!ec && !fs::is_directory(m_options.dataDir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        Engine::Log::Error("The data folder '{}' cannot be used: {}", m_options.dataDir, ec.message());
        return 1;
    }
    const fs::path assets = Engine::FindAssetsRoot(m_options.assetsDir);
    if (!fs::is_regular_file(assets / "catalogue.json", ec)) {
        Engine::Log::Error("The assets folder '{}' has no catalogue.json", assets.string());
        return 1;
    }
    return std::nullopt;
}

void Application::StartBoot(std::vector<std::shared_ptr<Engine::DI::Installer>> extraInstallers, int gameSceneIndex) {
    Loading::CoreLoader::OnBootCompleted().Add(this, &Application::OnBootCompleted);
    m_bootTrace = std::make_shared<Loading::BootTrace>();
    m_container = std::make_unique<Engine::DI::Container>("Application");
    Loading::PrepareApplicationContainer(*m_container, m_bootTrace);

    m_services.assetsProvider = std::make_shared<Movra::Core::Commands::AssetsProvider>(m_assets.get());
    m_services.dataFolder = std::make_shared<Engine::Platform::DataFolder>(Engine::Platform::DataFolder{m_options.dataDir});
    auto web = std::make_shared<OnDemandWebRequests>(m_loop.get());
    Movra::Core::Commands::NetworkExtension::SetWebRequests(web);
    m_services.webRequests = std::move(web);
    // Headless runs (tests, bots) never reach for a controller.
    m_services.haptics = std::make_shared<Engine::Platform::RumbleHaptics>(!m_options.headless);
    m_services.touches = std::make_shared<Engine::Input::TouchStream>();
    m_services.autoplay = m_options.autoplay;
    // The game's own draws (the board's bots, coin flights) decide when the
    // bot's taps land: a bot run seeds them, so two runs play the same.
    if (m_options.autoplay) Engine::Random::InitState(static_cast<int>(Game::Autoplay::AutoplayBot::Options{}.seed));
    if (gameSceneIndex != Loading::CoreLoader::GameSceneIndex) m_services.gameSceneIndex = gameSceneIndex;
    if (m_options.botPlan) {
        m_services.botPlan = std::make_shared<Game::Flow::BotPlan>(*m_options.botPlan);
        m_services.report->Set("bot_plan", m_services.botPlan->Names());
    }
    AppServicesInstaller::InstallFirst(*m_container, m_services);
    if (gameSceneIndex != Loading::CoreLoader::GameSceneIndex) m_services.gameSceneIndex = gameSceneIndex;

    // The modules of LoaderConfigs; their sub-loader loads the player data too.
    Game::Meta::RateUs::RegisterRateUs();
    Game::Flow::RegisterFlowStates();  // the game core module, its configurations and the game's states
    Movra::Modules::PrepareModulesInstallation(*m_container);
    // Player data over the settings store.
    m_container->Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(m_settings));
    // The panel manager reads the game's panel registry when it is created.
    Game::UI::UIPanels::Register();
    m_container->Installers().push_back(std::make_shared<Movra::UI::UIInstaller>(m_assets.get()));
    m_container->Installers().push_back(std::make_shared<Movra::Ads::AdsStandInInstaller>(m_assets.get()));
    for (auto& installer : extraInstallers) m_container->Installers().push_back(std::move(installer));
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
    if (!m_options.showModule.empty()) {
        auto modules = m_container ? m_container->TryResolve<Movra::Modules::ModulesController>() : nullptr;
        if (!modules || !modules->TryShowModule(m_options.showModule))
            Engine::Log::Error("Module '{}' cannot be shown", m_options.showModule);
        return;
    }
    // A scene asked for by name is shown as it is.
    if (!m_options.scene.empty()) return;
    ShowWelcomePopup();
    StartPlaying();
}

void Application::StartPlaying() {
    if (!m_options.autoplay && !m_options.level) return;
    auto modules = m_container ? m_container->TryResolve<Movra::Modules::ModulesController>() : nullptr;
    auto cores = modules ? modules->Container().GetModulesRealisation<Movra::GameCore::Main::GameCoreModule>()
                         : std::vector<Movra::GameCore::Main::GameCoreModule*>{};
    if (cores.empty() || !cores.front()->InjectionContainer()) {
        Engine::Log::Error("No game core: the levels are not played");
        return;
    }
    Engine::DI::Container& core = *cores.front()->InjectionContainer();
    const int first = m_options.level ? *m_options.level - 1 : 0;
    if (!m_options.autoplay) {
        Game::Autoplay::AutoplayBot::MakeCurrent(core, first);  // the menu's start plays it
        return;
    }
    Game::Autoplay::AutoplayBot::Options bot;
    bot.firstIndex = first;
    bot.onlyFirst = m_options.level.has_value();
    bot.plan = m_options.botPlan;
    m_bot = std::make_unique<Game::Autoplay::AutoplayBot>(*m_loop, core, bot);
}

void Application::ShowWelcomePopup() {
    namespace MB = Movra::Modules::Core::UI::MessageBoards;
    auto manager = m_container ? m_container->TryResolve<Movra::UI::UIManager>() : nullptr;
    if (!manager) {
        Engine::Log::Error("No panel manager: the welcome pop-up is not shown");
        return;
    }
    // The manager goes with the world, before the application.
    manager->EventPanelHide.Add([](Movra::UI::UIPanel* panel) {
        Engine::Log::Info("Panel {} hidden after {:.2f} s", panel->TypeName(), Engine::Time::unscaledTime);
    }).Release();
    auto data = std::make_shared<MB::ConfirmPopupPanelData>(
        "Welcome to Ragflip!", MB::UiMessageBoardButton(MB::UiMessageBoardButtonType::Ok, [] {
            Engine::Log::Info("Welcome pop-up confirmed after {:.2f} s", Engine::Time::unscaledTime);
        }));
    manager->ShowPanel<MB::ConfirmPopupPanel>(std::move(data), nullptr, [](Movra::UI::UIPanel*) {
        Engine::Log::Info("Welcome pop-up shown after {:.2f} s", Engine::Time::unscaledTime);
    });
}

bool Application::ShouldStop() {
    ++m_framesRun;
    if (m_options.frames && m_framesRun >= *m_options.frames) return true;
    if (m_options.seconds && Engine::Time::unscaledTime + 1e-9 >= *m_options.seconds) return true;
    return false;
}

int Application::Run() {
    if (m_startFailure) return *m_startFailure;
    if (m_options.frames != 0) m_loop->Run([this] { return ShouldStop(); });
    if (m_settings) m_settings->OnApplicationQuit();
    // The bot's levels, also when the run ended before it was done.
    if (m_bot) m_services.report->Set("levels", m_bot->ResultsJson());

    if (m_options.report) {
        Engine::RunReport& report = *m_services.report;
        // The player's record as stored (after the exit flush) with the stored win
        // counter beside it, unless a subsystem said it already.
        if (m_settings && !report.Find("user")) {
            const auto stored = [this](const std::type_info& type) {
                const std::string text = m_settings->GetString(Movra::Core::Commands::DottedTypeName(type));
                auto record = nlohmann::json::parse(text, nullptr, false);
                return record.is_object() ? record : nlohmann::json::object();
            };
            nlohmann::json user = stored(typeid(::Modules::Core::Modules::Scripts::Model::User::User));
            if (!user.empty()) {
                user.update(stored(typeid(PlayerData::AdditionalUserData)));
                report.Set("user", std::move(user));
            }
        }
        report.Set("frames", m_framesRun);
        // Rounded to the microsecond: 180 frames read 3, not 2.9999999999999942.
        report.Set("simulated_seconds", std::round(Engine::Time::unscaledTime * 1e6) / 1e6);
        report.Set("headless", m_options.headless);
        // The scenes of the build list loaded at the end (not the scratch
        // scenes objects made in code land in).
        nlohmann::json scenes = nlohmann::json::array();
        for (int i = 0; i < m_scenes->SceneCount(); ++i)
            if (Engine::Scene* scene = m_scenes->GetSceneAt(i); scene->BuildIndex() >= 0) scenes.push_back(scene->Name());
        report.Set("scenes", std::move(scenes));
        if (auto modules = m_container ? m_container->TryResolve<Movra::Modules::ModulesController>() : nullptr)
            report.Set("modules", modules->Container().ModuleNames());
        std::cout << report.Dump() << std::endl;
    }
    // A screenshot that was asked for and not written is a failed run.
    if (m_screenshotMissed) return 1;
    if (m_renderer && !m_options.screenshots.empty() &&
        m_renderer->Screenshot() != Engine::Renderer::ScreenshotState::Saved) {
        if (m_renderer->Screenshot() == Engine::Renderer::ScreenshotState::Pending)
            Engine::Log::Error("No screenshot: the run ended before every --at time was reached");
        return 1;
    }
    if (!m_bootCompleted) {
        Engine::Log::Error("The boot did not complete within the run ({} frames, {:.2f} s)", m_framesRun,
                           Engine::Time::unscaledTime);
        return 1;
    }
    if (m_options.autoplay && m_options.scene.empty() && (!m_bot || !m_bot->Succeeded())) {
        Engine::Log::Error(m_options.botPlan ? "Autoplay: the plan was not carried out"
                                             : "Autoplay: a level was left unfinished");
        return 1;
    }
    return 0;
}

}  // namespace App
