#pragma once

#include "engine/core/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "engine/di/Container.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/modules/BaseModule.h"
#include "framework/modules/HideModuleOperation.h"
#include "framework/modules/LoadingModuleConfig.h"
#include "framework/modules/ModulesContainer.h"
#include "framework/modules/ShowModuleOperation.h"

namespace Engine {
class RunReport;
}

namespace Movra::UI {
class UIManager;
class UILoadingAwaiter;
}  // namespace Movra::UI

namespace Movra::Modules {

class LoaderConfigs;
class ModulesLoader;

// The entry point for showing and hiding modules, and the registry's keeper.
// One shared instance in the application-wide container. Main thread only.
class ModulesController {
public:
    explicit ModulesController(Engine::DI::Container& container);
    ~ModulesController();

    ModulesContainer& Container() { return m_modules; }
    ModulesLoader& Loader();
    LoaderConfigs* Configs() const { return m_configs.get(); }
    // The loader configuration's main entry, or null.
    std::shared_ptr<LoadingModuleConfig> MainModuleConfig() const;

    Engine::Event<Module*> ModuleAddedEvent;
    Engine::Event<Module*> ModuleRemoveEvent;
    Engine::Event<Module*> OnModuleShowEvent;
    Engine::Event<Module*> OnModuleHideEvent;

    // Null (nothing shown, no signal) for an unknown name or a refusing validator.
    std::shared_ptr<ShowModuleOperation> TryShowModule(const std::string& moduleName, BaseModule::ArgsPtr args = {});
    std::shared_ptr<ShowModuleOperation> TryShowModule(const LoadingModuleConfig& config,
                                                       BaseModule::ArgsPtr args = {});
    // For a name that is not registered the error is logged and the
    // operation hides nothing (chained shows still run).
    std::shared_ptr<HideModuleOperation> HideModule(const std::string& moduleName);
    std::shared_ptr<HideModuleOperation> HideModule(Module* module);
    // The boot loader: data models, then the modules (only those loaded at start when `onStart`).
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetModulesLoader(bool onStart);

    // False when no entry has the name; true without a validator; else the validator's answer.
    bool IsCanShow(const std::string& moduleName, const BaseModule::ArgsPtr& args);

    // ---- used by the framework itself ----
    void AddModuleFromContainer(Engine::DI::Container& container);
    void RemoveModule(Engine::DI::Container& container);
    void UnloadModule(Module* module);
    // The module load of an operation: loads it unless registered, then
    // starts its asset load with `args`; `callback(result, module)` reports it.
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetModuleLoader(
        const std::string& moduleName, BaseModule::ArgsPtr args, BaseModule::LoadCallback callback);

    Movra::UI::UIManager* UiManager();
    std::shared_ptr<Movra::UI::UILoadingAwaiter> LoadingAwaiter();
    Engine::DI::SignalBus& Signals() { return *m_signals; }
    // Shows the loading panel / hides it once it may go; `done` runs after.
    void ShowLoading();
    void HideLoading(std::function<void()> done);

private:
    // The run report's "modules": the registered modules in registration order.
    void ReportModules();

    Engine::DI::Container& m_container;
    Engine::DI::SignalBus* m_signals;
    std::shared_ptr<LoaderConfigs> m_configs;
    std::shared_ptr<ModulesLoader> m_loader;
    std::shared_ptr<ShowModuleOperation::Factory> m_showFactory;
    std::shared_ptr<HideModuleOperation::Factory> m_hideFactory;
    std::shared_ptr<Engine::RunReport> m_report;
    ModulesContainer m_modules;
    struct ShownSubscription {
        const Module* module;
        Engine::Subscription subscription;
    };
    std::vector<ShownSubscription> m_shownSubscriptions;
    Engine::Lifetime m_life;
};

}  // namespace Movra::Modules
