#include "app/AppServicesInstaller.h"

#include "engine/core/RunReport.h"
#include "engine/di/Container.h"

namespace App {

void AppServicesInstaller::InstallBindings(Engine::DI::Container& container) {
    if (m_services.report) container.Bind<Engine::RunReport>().FromInstance(m_services.report);
}

void AppServicesInstaller::InstallFirst(Engine::DI::Container& container, AppServices services) {
    auto installer = std::make_shared<AppServicesInstaller>(std::move(services));
    auto done = std::make_shared<bool>(false);
    container.BeforeInstall.Add([installer, done](Engine::DI::Container& target) {
        if (*done) return;
        *done = true;
        auto& installers = target.Installers();
        installers.insert(installers.begin(), installer);
    });
}

}  // namespace App
