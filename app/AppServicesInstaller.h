#pragma once

#include <memory>
#include <optional>

#include "engine/di/Installer.h"

namespace Engine {
class RunReport;
namespace Input {
class TouchStream;
}
namespace Platform {
class AudioDevice;
class IHaptics;
class IWebRequests;
struct DataFolder;
}  // namespace Platform
}  // namespace Engine

namespace Movra::Core::Commands {
class AssetsProvider;
}
namespace Game::Flow {
struct BotPlan;
}

namespace App {

// The program's own services, made by the Application before the container
// is built and shared with it. Null ones are not bound.
struct AppServices {
    std::shared_ptr<Movra::Core::Commands::AssetsProvider> assetsProvider;
    std::shared_ptr<Engine::RunReport> report;
    std::shared_ptr<Engine::Platform::DataFolder> dataFolder;
    std::shared_ptr<Engine::Platform::AudioDevice> audio;
    std::shared_ptr<Engine::Platform::IWebRequests> webRequests;
    std::shared_ptr<Engine::Platform::IHaptics> haptics;
    std::shared_ptr<Engine::Input::TouchStream> touches;
    // The autoplay bot's plan (--bot-plan), for the bot to read.
    std::shared_ptr<Game::Flow::BotPlan> botPlan;
    // --autoplay: bound as bool "Autoplay" for the scenes whose bot plays.
    bool autoplay = false;
    // The scene the boot brings up when it is not the game scene (--scene).
    std::optional<int> gameSceneIndex;
};

// Binds the program's services in the application container (the modules'
// boot step preloads the assets labelled "Preload" through the provider). It
// runs first of the application-wide installers, so every later one can
// resolve them.
class AppServicesInstaller final : public Engine::DI::Installer {
public:
    explicit AppServicesInstaller(AppServices services) : m_services(std::move(services)) {}
    void InstallBindings(Engine::DI::Container& container) override;

    // Puts an installer of `services` at the front of the container's plain
    // installers just before it installs (after the framework's preparation,
    // which puts its own first).
    static void InstallFirst(Engine::DI::Container& container, AppServices services);

private:
    AppServices m_services;
};

}  // namespace App
