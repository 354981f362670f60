#include "app/AppServicesInstaller.h"

#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "engine/input/TouchStream.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/WebRequest.h"
#include "framework/boot/CoreLoader.h"
#include "framework/commands/AssetsProvider.h"

namespace App {

namespace {

using Movra::Core::Commands::AssetsProvider;

// Starts the preload once the container is built, so a failed preload is
// logged by the provider and the boot goes on.
class BootPreload final : public Engine::DI::IInitializable {
public:
    explicit BootPreload(Engine::DI::Container& container)
        : m_provider(container.Resolve<AssetsProvider>()), m_report(container.TryResolve<Engine::RunReport>()) {}

    void Initialize() override {
        if (m_report) m_report->Set("preload_completed", false);
        std::weak_ptr<Engine::RunReport> report = m_report;
        m_provider->PreloadCompleted.Add([report] {
            if (auto r = report.lock()) r->Set("preload_completed", true);
        });
        m_provider->PreloadAssets();
    }

private:
    std::shared_ptr<AssetsProvider> m_provider;
    std::shared_ptr<Engine::RunReport> m_report;
};

}  // namespace

void AppServicesInstaller::InstallBindings(Engine::DI::Container& container) {
    const AppServices& s = m_services;
    if (s.assetsProvider) {
        container.Bind<AssetsProvider>().FromInstance(s.assetsProvider);
        container.Bind<BootPreload>().AsSingle().NonLazy();
    }
    if (s.report) container.Bind<Engine::RunReport>().FromInstance(s.report);
    if (s.dataFolder) container.Bind<Engine::Platform::DataFolder>().FromInstance(s.dataFolder);
    if (s.audio) container.Bind<Engine::Platform::AudioDevice>().FromInstance(s.audio);
    if (s.webRequests) container.Bind<Engine::Platform::IWebRequests>().FromInstance(s.webRequests);
    if (s.haptics) container.Bind<Engine::Platform::IHaptics>().FromInstance(s.haptics);
    if (s.touches) container.Bind<Engine::Input::TouchStream>().FromInstance(s.touches);
    if (s.gameSceneIndex)
        container.Bind<int>().WithId(Movra::Modules::Core::Loading::CoreLoader::GameSceneIndexId).FromValue(*s.gameSceneIndex);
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
