/*
 * Hands the program's already made services to the dependency container, as instances that later
 * installers can resolve. InstallFirst must be called before the container installs: it only hooks
 * the BeforeInstall event, and the installer joins the list when that event fires. InstallBindings
 * then runs with the copy of the services taken at that call, so a service set afterwards is not
 * bound.
 */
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
#include "game/flow/BotPlan.h"

namespace App {

void AppServicesInstaller::InstallBindings(Engine::DI::Container& container) {
    const AppServices& s = m_services;
    if (s.assetsProvider) container.Bind<Movra::Core::Commands::AssetsProvider>().FromInstance(s.assetsProvider);
    if (s.report) container.Bind<Engine::RunReport>().FromInstance(s.report);
    if (s.dataFolder) container.Bind<Engine::Platform::DataFolder>().FromInstance(s.dataFolder);
    if (s.audio) container.Bind<Engine::Platform::AudioDevice>().FromInstance(s.audio);
    if (s.webRequests) container.Bind<Engine::Platform::IWebRequests>().FromInstance(s.webRequests);
    if (s.haptics) container.Bind<Engine::Platform::IHaptics>().FromInstance(s.haptics);
    if (s.touches) container.Bind<Engine::Input::TouchStream>().FromInstance(s.touches);
    if (s.botPlan) container.Bind<Game::Flow::BotPlan>().FromInstance(s.botPlan);
    // Bound even when false, unlike the optional services around it, so a lookup of this id finds
    // a value in every run.
    container.Bind<bool>().WithId("Autoplay").FromValue(s.autoplay);
    if (s.gameSceneIndex)
        container.Bind<int>().WithId(Movra::Modules::Core::Loading::CoreLoader::GameSceneIndexId).FromValue(*s.gameSceneIndex);
}

void AppServicesInstaller::InstallFirst(Engine::DI::Container& container, AppServices services) {
    auto installer = std::make_shared<AppServicesInstaller>(std::move(services));
    // Shared between copies of the handler, so a second BeforeInstall event cannot insert the
    // installer again and bind everything twice.
    auto done = std::make_shared<bool>(false);
    container.BeforeInstall.Add([installer, done](Engine::DI::Container& target) {
        if (*done) return;
        *done = true;
        auto& installers = target.Installers();
        installers.insert(installers.begin(), installer);
    }).Release();  // for the container's whole life
}

}  // namespace App
