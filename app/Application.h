#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/AppOptions.h"
#include "app/AppServicesInstaller.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/World.h"

namespace Engine {
class Assets;
class PhysicsWorld;
class Renderer;
class RunReport;
class SceneManager;
namespace DI {
class Container;
class Installer;
}  // namespace DI
namespace Platform {
class AudioDevice;
class SettingsStore;
}  // namespace Platform
}  // namespace Engine

namespace Movra::Modules::Core::Loading {
struct BootTrace;
}
namespace Game::Autoplay {
class AutoplayBot;
}

namespace App {

// The running program: the frame loop, the world of scenes and every
// subsystem the game needs, put together from the command line. Windowed and
// headless runs share all of it but the clock and the window.
//
// Start-up: the data folder and the assets folder are checked, the settings
// store of the data folder opens (flushed after a quiet second, on
// SIGTERM/SIGINT and at exit), the application container is prepared and
// built (the program's services first, then framework core, boot services,
// configuration installers, player data, UI), then the boot scene (build
// index 0) loads and its CoreLoader runs the boot sequence up to the game
// scene (build index 1) or the scene named by --scene.
class Application {
public:
    // `extraInstallers` join the application-wide installers after the
    // program's own (tests add their subsystems this way).
    explicit Application(AppOptions options, std::vector<std::shared_ptr<Engine::DI::Installer>> extraInstallers = {});
    ~Application();

    // Runs frames until the stop condition of the options or a quit request;
    // answers the process exit code: 0, 1 when the run failed (it could not
    // start, the boot never completed, a screenshot was not written), 2 for
    // a usage error found at start (an unknown --scene).
    int Run();

    // The summary printed by --report; subsystems resolve it from the
    // application container and add their keys.
    Engine::RunReport& Report() { return *m_services.report; }

    // The application-wide container (null when the program could not start).
    Engine::DI::Container* AppContainer() { return m_container.get(); }

private:
    // The exit code when the folders cannot be used, else nullopt.
    std::optional<int> CheckFolders();
    bool ShouldStop();
    void StartBoot(std::vector<std::shared_ptr<Engine::DI::Installer>> extraInstallers, int gameSceneIndex);
    void OnBootCompleted();
    // The demo of the panel manager: a confirmation pop-up after boot.
    void ShowWelcomePopup();
    // --level: the menu plays that level; --autoplay: the bot plays from it.
    void StartPlaying();

    AppOptions m_options;
    std::optional<int> m_startFailure;  // the exit code when the program could not start
    AppServices m_services;
    std::unique_ptr<Engine::FrameLoop> m_loop;
    std::unique_ptr<Engine::World> m_world;
    std::unique_ptr<Engine::PhysicsWorld> m_physics;
    std::unique_ptr<Engine::Renderer> m_renderer;  // null when headless
    std::shared_ptr<Engine::Platform::SettingsStore> m_settings;
    std::unique_ptr<Engine::Assets> m_assets;
    std::unique_ptr<Engine::SceneManager> m_scenes;
    std::shared_ptr<Movra::Modules::Core::Loading::BootTrace> m_bootTrace;
    std::unique_ptr<Engine::DI::Container> m_container;
    std::unique_ptr<Game::Autoplay::AutoplayBot> m_bot;
    bool m_bootCompleted = false;
    bool m_screenshotMissed = false;
    long m_framesRun = 0;
};

}  // namespace App
