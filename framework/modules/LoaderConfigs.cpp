/*
 * Registers the module system's asset types, gets the module configuration into a container's
 * installer list, and binds the services and assets it describes. PrepareModulesInstallation has
 * to run before the container installs, because it only adds a hook; the hook loads the
 * configuration and places it in the list. InstallBindings then binds the controller, its registry
 * and the loader, next what each module entry brings, and last the factories, signals and boot
 * step. Objects that want services are queued rather than injected on the spot, since later
 * bindings do not exist yet.
 */
#include "framework/modules/LoaderConfigs.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/commands/AssetsProvider.h"
#include "framework/modules/HideModuleOperation.h"
#include "framework/modules/ModuleContext.h"
#include "framework/modules/ModuleSignals.h"
#include "framework/modules/ModulesAppSubLoader.h"
#include "framework/modules/ModulesController.h"
#include "framework/modules/ModulesLoader.h"
#include "framework/modules/ShowModuleOperation.h"

namespace Movra::Modules {

// The values are bit flags: All is 6, that is LoadOnStart (2) | UnloadOnHide (4), so Has() answers
// true for either flag on it and false for both on None.
RAGFLIP_ENUM(LoadingModuleConfig::Mode, {"None", LoadingModuleConfig::Mode::None},
             {"LoadOnStart", LoadingModuleConfig::Mode::LoadOnStart},
             {"UnloadOnHide", LoadingModuleConfig::Mode::UnloadOnHide}, {"All", LoadingModuleConfig::Mode::All});
RAGFLIP_ENUM(Engine::LoadSceneMode, {"Single", Engine::LoadSceneMode::Single},
             {"Additive", Engine::LoadSceneMode::Additive});
RAGFLIP_RECORD(SceneLoadingSettings, "Movra.Modules.SceneLoadingSettings")
    .Field("m_name", &SceneLoadingSettings::m_name)
    .Field("m_mode", &SceneLoadingSettings::m_mode);
RAGFLIP_CONFIG(LoadingModuleConfig, "Movra.Modules.LoadingModuleConfig")
    .Field("m_validator", &LoadingModuleConfig::m_validator)
    .Field("m_installer", &LoadingModuleConfig::m_installer)
    .Field("m_configs", &LoadingModuleConfig::m_configs)
    .Field("m_name", &LoadingModuleConfig::m_name)
    .Field("m_loadMode", &LoadingModuleConfig::m_loadMode)
    .Field("m_scenes", &LoadingModuleConfig::m_scenes)
    .Field("m_moduleRef", &LoadingModuleConfig::m_moduleRef);
RAGFLIP_CONFIG(LoaderConfigs, "Movra.Modules.LoaderConfigs")
    .Field("m_mainModuleConfig", &LoaderConfigs::m_mainModuleConfig)
    .Field("m_configs", &LoaderConfigs::m_configs);
RAGFLIP_CONFIG(ScriptableModuleInstaller, "Movra.Modules.ScriptableModuleInstaller");
RAGFLIP_COMPONENT(Module, "Movra.Modules.Module")
    .Field("Dependent", &Module::Dependent)
    .Field("m_camera", &Module::m_camera)
    .Field("m_environment", &Module::m_environment);

void RegisterModuleTypes() {
    // The declarations above run with this file's static initialisation;
    // calling in here is what keeps the linker from dropping them.
}

void LoaderConfigs::InstallBindings(Engine::DI::Container& container) {
    container.Bind<LoaderConfigs>().FromInstance(*this);
    // ModulesController is bound only after this, so it is resolved inside the method. The pointer
    // returned shares ownership of the controller while pointing at its registry, so holding the
    // registry keeps the controller alive.
    container.Bind<ModulesContainer>().FromMethod([](Engine::DI::Container& c) {
        // The registry the controller keeps, so both names reach one list.
        return std::shared_ptr<ModulesContainer>(c.Resolve<ModulesController>(),
                                                 &c.Resolve<ModulesController>()->Container());
    });
    container.Bind<ModulesController>().AsSingle();
    container.Bind<ModulesLoader>().AsSingle();

    for (const auto& entry : m_configs) {
        if (!entry) continue;
        for (const auto& config : entry->m_configs) {
            if (!config) continue;
            // The id is the configuration's type name, so a lookup needs that name as well as
            // ConfigAsset.
            container.Bind<Engine::ConfigAsset>().WithId(config->ConfigType()).FromInstance(config);
            if (auto* binding = dynamic_cast<IInstanceBinding*>(config.get())) binding->BindInstance(container, config);
            if (auto injectable = std::dynamic_pointer_cast<Engine::DI::IInjectable>(config))
                container.QueueForInject(injectable);
        }
        // Runs after the entry's own assets are bound, so the installer can build on them.
        if (entry->m_installer) entry->m_installer->InstallBindings(container);
        container.QueueForInject(entry);
    }

    // The module system's part of the framework's meta installation.
    if (!container.HasBinding<Movra::Core::Commands::AssetsProvider>())
        container.Bind<Movra::Core::Commands::AssetsProvider>().AsSingle();
    container.Bind<ShowModuleOperation::Factory>().AsSingle();
    container.Bind<HideModuleOperation::Factory>().AsSingle();
    container.Bind<HideLoadingOperation::Factory>().AsSingle();
    container.DeclareSignal<ShowModuleSignal>(Engine::DI::SignalSubscribers::Optional);
    container.DeclareSignal<HideModuleSignal>(Engine::DI::SignalSubscribers::Optional);
    container.BindInterfacesAndSelfTo<ModulesAppSubLoader, Movra::Core::Commands::IAppSubLoader>().AsSingle();
}

void PrepareModulesInstallation(Engine::DI::Container& container) {
    RegisterModuleTypes();
    // Held through a shared pointer so that copies of the hook see one flag. It is set before any
    // loading, so a failed attempt is not repeated either.
    auto done = std::make_shared<bool>(false);
    container.BeforeInstall.Add([done](Engine::DI::Container& target) {
        if (*done) return;
        *done = true;
        Engine::Assets* assets = Engine::Assets::Current();
        if (!assets) {
            Engine::Log::Error("No assets folder: the application runs without modules");
            return;
        }
        // A reference to the container's own list: the edits below change what it installs.
        auto& installers = target.InstallerAssets();
        std::string error;
        // An asset of another class ends up null here, just like a missing one.
        auto configs = std::dynamic_pointer_cast<LoaderConfigs>(assets->LoadResource(LoaderConfigs::ResourceName, error));
        if (configs) installers.insert(installers.begin(), configs);
        else Engine::Log::Error("LoaderConfigs could not be loaded ({}); the application runs without modules", error);
        // An optional installer of the application's own configuration assets.
        std::string optionalError;
        if (auto extra = std::dynamic_pointer_cast<Engine::DI::Installer>(
                assets->LoadResource(LoaderConfigs::ConfigsInstallerName, optionalError)))
            installers.push_back(extra);
        // The comparison below dereferences each entry, so null ones must be gone before the sort.
        std::erase(installers, nullptr);
        // Lower orders install first, and equal orders keep their place. With LoaderConfigs (-50)
        // in front, installers of order 0, -50 and 10 become -50 (LoaderConfigs), -50, 0, 10.
        std::stable_sort(installers.begin(), installers.end(), [](const auto& a, const auto& b) {
            return a->InstallationOrder() < b->InstallationOrder();
        });
    });
}

}  // namespace Movra::Modules
