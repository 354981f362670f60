/*
 * Turns requests to show or hide a module into operations and keeps the list of loaded modules. A
 * module joins that list when its own container starts and a Registrator hands the container to
 * AddModuleFromContainer, and leaves it through RemoveModule when the container is disposed.
 * GetModuleLoader therefore gets no module back from the loader: it waits for the load to
 * complete, then looks the name up in m_modules. The steps that may run later test a watcher of
 * m_life before they touch the controller.
 */
#include "framework/modules/ModulesController.h"

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "framework/commands/ActionCommand.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/ModuleSignals.h"
#include "framework/modules/ModulesLoader.h"
#include "framework/ui/LoadingPanel.h"
#include "framework/ui/UIManager.h"

namespace Movra::Modules {

namespace Commands = Movra::Core::Commands;
using Meta::UI::MessageBoards::LoadingPanel;

ModulesController::ModulesController(Engine::DI::Container& container)
    : m_container(container),
      m_signals(&container.Signals()),
      m_configs(container.TryResolve<LoaderConfigs>()),
      m_showFactory(container.TryResolve<ShowModuleOperation::Factory>()),
      m_hideFactory(container.TryResolve<HideModuleOperation::Factory>()),
      // Kept: modules unregister while the application container ends, when nothing resolves.
      m_report(container.TryResolve<Engine::RunReport>()) {
    // Defaults stand in for factories the container does not provide, so TryShowModule and
    // HideModule can use them without a null test.
    if (!m_showFactory) m_showFactory = std::make_shared<ShowModuleOperation::Factory>();
    if (!m_hideFactory) m_hideFactory = std::make_shared<HideModuleOperation::Factory>();
}

// Runs before the members are destroyed, so a callback reached during their teardown already finds
// its watcher ended.
ModulesController::~ModulesController() { m_life.End(); }

ModulesLoader& ModulesController::Loader() {
    // Resolved at first use and then kept. The loader records the templates and scene containers
    // it loaded, so a new one for each call would lose what unloading needs.
    if (!m_loader) {
        m_loader = m_container.TryResolve<ModulesLoader>();
        if (!m_loader) m_loader = std::make_shared<ModulesLoader>(m_container);
    }
    return *m_loader;
}

std::shared_ptr<LoadingModuleConfig> ModulesController::MainModuleConfig() const {
    return m_configs ? m_configs->m_mainModuleConfig : nullptr;
}

Movra::UI::UIManager* ModulesController::UiManager() {
    // The local shared pointer ends on return, so the raw pointer is good only while something
    // else owns the manager. Use it at once and do not store it.
    auto manager = m_container.TryResolve<Movra::UI::UIManager>();
    return manager.get();
}

std::shared_ptr<Movra::UI::UILoadingAwaiter> ModulesController::LoadingAwaiter() {
    return m_container.TryResolve<Movra::UI::UILoadingAwaiter>();
}

void ModulesController::ShowLoading() {
    if (Movra::UI::UIManager* manager = UiManager()) manager->ShowPanel<LoadingPanel>();
    else Engine::Log::Warning("No panel manager: module transitions run without the loading panel");
}

void ModulesController::HideLoading(std::function<void()> done) {
    // Guards the deferred case: when the controller ends before the awaiter calls back, the panel
    // is left alone and `done` is dropped.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    auto hide = [this, alive, done = std::move(done)] {
        if (!alive.Alive()) return;
        if (Movra::UI::UIManager* manager = UiManager()) manager->HidePanel<LoadingPanel>();
        if (done) done();
    };
    // Without an awaiter the panel is hidden in this call, so `done` may run before HideLoading
    // returns.
    if (auto awaiter = LoadingAwaiter()) awaiter->Wait(std::move(hide));
    else hide();
}

bool ModulesController::IsCanShow(const std::string& moduleName, const BaseModule::ArgsPtr& args) {
    // A name with two entries also yields null here, so such a module cannot be shown.
    auto config = Loader().GetLoadModuleConfig(moduleName);
    if (!config) return false;
    if (!config->m_validator) return true;
    return config->m_validator->CanShow(args);
}

std::shared_ptr<ShowModuleOperation> ModulesController::TryShowModule(const std::string& moduleName,
                                                                      BaseModule::ArgsPtr args) {
    if (!IsCanShow(moduleName, args)) return nullptr;
    // The arguments are moved only now, after the validator has read them.
    auto operation = m_showFactory->Create(*this, moduleName, std::move(args));
    // Executed before the signal, so listeners receive an operation that has already started.
    operation->Execute();
    m_signals->Fire(ShowModuleSignal{operation, moduleName});
    return operation;
}

std::shared_ptr<ShowModuleOperation> ModulesController::TryShowModule(const LoadingModuleConfig& config,
                                                                      BaseModule::ArgsPtr args) {
    return TryShowModule(config.m_name, std::move(args));
}

std::shared_ptr<HideModuleOperation> ModulesController::HideModule(const std::string& moduleName) {
    return HideModule(m_modules.GetModule(moduleName));
}

std::shared_ptr<HideModuleOperation> ModulesController::HideModule(Module* module) {
    // A null module still gets an operation and a signal; the signal's name is then empty.
    auto operation = m_hideFactory->Create(*this, module);
    operation->Execute();
    m_signals->Fire(HideModuleSignal{operation, module ? module->ClassName() : std::string()});
    return operation;
}

std::shared_ptr<Commands::AbstractCommand> ModulesController::GetModulesLoader(bool onStart) {
    return Loader().GetModulesLoader(onStart);
}

void ModulesController::AddModuleFromContainer(Engine::DI::Container& container) {
    auto modules = container.ResolveAll<Module>();
    if (modules.empty()) {
        Engine::Log::Error("No module found in container '{}'", container.Name());
        return;
    }
    // Several modules are reported but not refused: with A and B the log lists "A, B", and the
    // first one resolved is registered alone.
    if (modules.size() > 1) {
        std::string names;
        for (const auto& m : modules) names += (names.empty() ? "" : ", ") + m->ClassName();
        Engine::Log::Error("Found many modules for {} that: {}", std::hash<const void*>{}(&container), names);
    }
    // The type needs its full name because the member function Container() hides it inside this
    // class.
    auto entry = std::make_shared<Movra::Modules::Container>();
    Module* module = modules.front().get();
    entry->Module = module;
    auto views = container.ResolveAll<ModuleViewBase>();
    if (!views.empty()) entry->View = views.front().get();
    auto uis = container.ResolveAll<DependedUiBase>();
    if (!uis.empty()) entry->Ui = uis.front().get();
    entry->Injection = &container;
    m_modules.Add(entry);

    Engine::Ref<Module> ref(module);
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // The current value is skipped, so registering a module raises no show or hide event. The
    // handler holds a Ref instead of the raw pointer and stays silent once the module is gone.
    m_shownSubscriptions.push_back(
        ShownSubscription{module, module->IsShowed.SubscribeSkipCurrent([this, alive, ref](const bool& shown) {
                              Module* m = ref.Get();
                              if (!alive.Alive() || !m) return;
                              if (shown) OnModuleShowEvent.Invoke(m);
                              else OnModuleHideEvent.Invoke(m);
                          })});
    // The added event comes last, so its handlers already find the module by name.
    ReportModules();
    ModuleAddedEvent.Invoke(module);
}

void ModulesController::ReportModules() {
    if (m_report) m_report->Set("modules", m_modules.ModuleNames());
}

void ModulesController::RemoveModule(Engine::DI::Container& container) {
    // The entry has left the list before the event fires, so handlers no longer find the module by
    // name, but they still receive its pointer.
    auto entry = m_modules.Remove(container);
    if (!entry) return;
    Module* module = entry->Module.Get();
    ModuleRemoveEvent.Invoke(module);
    ReportModules();
    std::erase_if(m_shownSubscriptions, [&](const ShownSubscription& s) { return s.module == module; });
}

void ModulesController::UnloadModule(Module* module) { Loader().TryUnloadModule(module); }

std::shared_ptr<Commands::AbstractCommand> ModulesController::GetModuleLoader(const std::string& moduleName,
                                                                             BaseModule::ArgsPtr args,
                                                                             BaseModule::LoadCallback callback) {
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // The module load lives as long as this command.
    auto holder = std::make_shared<std::shared_ptr<Commands::ICommand>>();
    return std::make_shared<Commands::ActionCommand>(
        [this, alive, moduleName, args, callback, holder](Commands::ActionCommand::Callback finished) {
            auto startLoad = [this, alive, moduleName, args, callback, finished] {
                if (!alive.Alive()) return;
                // Looked up again because a load can succeed without registering this name, for
                // example when the module's class name differs from the entry's. The command then
                // fails and `callback` is not called.
                Module* module = m_modules.GetModule(moduleName);
                if (!module) {
                    finished(false);
                    return;
                }
                module->LoadAssets(args, [callback, finished](bool result, BaseModule* part) {
                    if (callback) callback(result, part);
                    finished(result);
                });
            };
            // TryGetModule stays quiet for a missing name, which is the normal case before a first
            // load.
            if (m_modules.TryGetModule(moduleName)) {
                startLoad();
                return;
            }
            // The load steps refer to themselves weakly, so something must own them until they
            // complete. Captures are const in this lambda; the second pointer level of `holder`
            // leaves a slot that can be written.
            auto load = Loader().GetModuleLoader(moduleName);
            *holder = load;
            // Added before Execute, because for an unknown name the load completes inside that
            // call.
            load->Completed.Add([startLoad, finished](Commands::ICommand&, bool result) {
                if (result) startLoad();
                else finished(false);
            }).Release();
            load->Execute();
        });
}

}  // namespace Movra::Modules
