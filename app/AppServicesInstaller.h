#pragma once

#include <memory>

#include "engine/di/Installer.h"

namespace Engine {
class RunReport;
}

namespace App {

// The program's own services, made by the Application before the container
// is built and shared with it.
struct AppServices {
    std::shared_ptr<Engine::RunReport> report;
};

// Binds the program's services in the application container. It runs first
// of the application-wide installers, so every later one can resolve them.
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
