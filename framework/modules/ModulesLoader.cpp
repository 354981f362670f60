/*
 * Carries out module loads and unloads. An entry becomes a sequence with one template step or one
 * step per scene, and both kinds pass their root objects through InstallModuleAsset, which binds
 * the parts and a Registrator. When the container starts, the Registrator files the module with
 * the controller, and it takes the module off again on disposal. Finished loads leave a record in
 * the loader, which TryUnloadModule and OnSceneUnloaded use to release them. The load steps keep
 * no ownership of themselves, so a caller must hold the command until it completes.
 */
#include "framework/modules/ModulesLoader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/scene/GameObjectContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/commands/ActionCommand.h"
#include "framework/commands/SequenceCommand.h"
#include "framework/data/DataModelsLoader.h"
#include "framework/modules/DependedUiBase.h"
#include "framework/modules/LoaderConfigs.h"
#include "framework/modules/Module.h"
#include "framework/modules/ModuleViewBase.h"
#include "framework/modules/ModulesController.h"
#include "framework/modules/Registrator.h"

namespace Movra::Modules {

namespace Commands = Movra::Core::Commands;

// ---- installation of a module asset ------------------------------------------

namespace {

// The first matching type decides, so a part that is both a module and a view ranks 0. The rank is
// the sort key of InstallModuleAsset, and 3 marks a part of unknown kind.
int PartRank(BaseModule* part) {
    if (dynamic_cast<Module*>(part)) return 0;
    if (dynamic_cast<ModuleViewBase*>(part)) return 1;
    if (dynamic_cast<DependedUiBase*>(part)) return 2;
    return 3;
}

// A command that completes once, with a result known later.
class DeferredCommand final : public Commands::AbstractCommand {
public:
    // Execute and Finish may come in either order, and the second of them completes the command.
    // After Finish(false), Execute reports false at once; after Execute, a later Finish(true)
    // reports true from within Finish.
    void Execute() override {
        m_executed = true;
        if (m_hasResult) OnCompleted(m_result);
    }
    void Finish(bool result) {
        // The first result stands; later ones are ignored, so Finish cannot complete the command
        // twice.
        if (m_hasResult) return;
        m_hasResult = true;
        m_result = result;
        if (m_executed) OnCompleted(result);
    }

private:
    bool m_executed = false;
    bool m_hasResult = false;
    // Means something only once m_hasResult is true.
    bool m_result = false;
};

}  // namespace

void Registrator::Initialize() {
    auto controller = m_container.TryResolve<ModulesController>();
    // Without a controller the module's container still starts, but the module is not registered
    // and cannot be found by name.
    if (!controller) {
        Engine::Log::Error("A module's container '{}' has no modules controller to register with", m_container.Name());
        return;
    }
    // Remembered for Dispose, which cannot resolve it any more. The reference is weak, so a
    // controller that ended first is not kept alive and Dispose skips the removal.
    m_controller = controller;
    controller->AddModuleFromContainer(m_container);
}

void Registrator::Dispose() {
    // The container is being disposed: nothing may be resolved from it now.
    if (auto controller = m_controller.lock()) controller->RemoveModule(m_container);
    m_controller.reset();
}

void InstallModuleAsset(const std::vector<Engine::GameObject*>& roots, Engine::DI::Container& container) {
    // Parts of all roots are gathered before sorting, so the order holds across roots: ranks 1, 2
    // under the first root and 0, 1 under the second are installed as 0, 1, 1, 2.
    std::vector<BaseModule*> parts;
    for (Engine::GameObject* root : roots) {
        if (!root) continue;
        for (Engine::Animator* animator : root->GetComponentsInChildren<Engine::Animator>(true))
            for (const auto& behaviour : animator->AllBehaviours())
                if (behaviour) container.Bind<Engine::StateMachineBehaviour>().FromInstance(behaviour);
        for (BaseModule* part : root->GetComponentsInChildren<BaseModule>(true)) parts.push_back(part);
    }
    // An unknown part is reported but still installed, after the others.
    for (BaseModule* part : parts)
        if (PartRank(part) == 3) Engine::Log::Error("Unknown base type for {}", part->FullClassName());
    // The sort is stable, so parts of equal rank keep the order in which they were found.
    std::stable_sort(parts.begin(), parts.end(),
                     [](BaseModule* a, BaseModule* b) { return PartRank(a) < PartRank(b); });
    // Views and user interfaces install into a container that already has the module's own
    // bindings.
    for (BaseModule* part : parts) part->InstallBindings(container);
    container.BindExecutionOrder<Registrator>(-1);
    // Binding does not register anything yet: the controller hears of the module when the
    // container starts and Initialize runs.
    container.Bind<Registrator>().AsSingle();
}

// ---- load commands ------------------------------------------------------------

// Installs the module's parts into the container of its template's context.
class ModuleAssetInstaller final : public Engine::DI::Installer {
public:
    explicit ModuleAssetInstaller(std::vector<Engine::GameObject*> roots) : m_roots(std::move(roots)) {}
    void InstallBindings(Engine::DI::Container& container) override { InstallModuleAsset(m_roots, container); }

private:
    // Not owned; the objects must exist until the context runs its installers.
    std::vector<Engine::GameObject*> m_roots;
};

// Loads a module's template and instantiates it, kept across scene loads;
// the GameObjectContext on its root gives the module a sub-container of the
// application container, into which its parts are installed before any of
// them is injected.
class LoadTemplateModuleCommand final : public Commands::AbstractCommand {
public:
    // The loader is held by plain reference, so the watcher is what tells OnLoaded whether it may
    // still be used.
    LoadTemplateModuleCommand(ModulesLoader& loader, std::shared_ptr<LoadingModuleConfig> config)
        : m_loader(loader), m_alive(loader.m_life.Watch()), m_config(std::move(config)) {}

    void Execute() override {
        Engine::Assets* assets = Engine::Assets::Current();
        if (!assets) {
            Fail("no assets folder is open");
            return;
        }
        m_handle = assets->Load<Engine::TemplateAsset>(m_config->m_moduleRef);
        // The handler does not keep the command alive. When the command is dropped before the
        // asset arrives, nothing is instantiated and no completion follows.
        std::weak_ptr<Commands::AbstractCommand> weak = weak_from_this();
        m_handle.OnCompleted([weak](const Engine::AssetHandle<Engine::TemplateAsset>&) {
            if (auto self = std::static_pointer_cast<LoadTemplateModuleCommand>(weak.lock())) self->OnLoaded();
        });
    }

private:
    void Fail(const std::string& why) {
        Engine::Log::Error("Module '{}' could not be loaded: {}", m_config->m_name, why);
        // The handle is not valid yet when Execute failed for want of an assets folder. Otherwise
        // this gives back what Load took, since a failed load leaves no record for TryUnloadModule
        // to release.
        if (m_handle.IsValid() && Engine::Assets::Current()) Engine::Assets::Current()->Release(m_handle);
        OnCompleted(false);
    }

    void OnLoaded() {
        // With the loader gone neither its container nor its list may be touched, so the step
        // stops here without completing.
        if (!m_alive.Alive()) return;
        auto asset = m_handle.Result();
        if (!asset) {
            Fail(m_handle.Error());
            return;
        }
        Engine::World* world = Engine::World::Current();
        if (!world) {
            Fail("there is no world");
            return;
        }
        Engine::InstantiateOptions options;
        options.scene = world->KeptScene();  // a module outlives the scene it was loaded in
        options.container = &m_loader.m_container;
        options.beforeInject = [](const std::vector<Engine::GameObject*>& roots) {
            // The context is looked up on the first root alone, while the installer receives all
            // roots. It has to be in the context's list before injection, or the parts would be
            // injected without their bindings.
            auto* context = roots.empty() ? nullptr : roots.front()->GetComponent<Engine::GameObjectContext>();
            if (!context) throw std::runtime_error("its root object carries no GameObjectContext");
            context->Installers().push_back(std::make_shared<ModuleAssetInstaller>(roots));
        };
        Engine::InstantiateResult result = Engine::TryInstantiate(*asset, options);
        if (!result) {
            for (const auto& error : result.errors) Engine::Log::Error("{}", error);
            Fail("its template did not instantiate");
            return;
        }
        // Recorded only after success. From here on the record stands for the loaded asset, and
        // TryUnloadModule releases it by module name.
        m_loader.m_templates.push_back(ModulesLoader::LoadedTemplate{m_config->m_name, m_handle});
        OnCompleted(true);
    }

    ModulesLoader& m_loader;
    Engine::Lifetime::Watcher m_alive;
    std::shared_ptr<LoadingModuleConfig> m_config;
    Engine::AssetHandle<Engine::TemplateAsset> m_handle;
};

// Loads one scene of a module with the installation step applied to its
// roots; the scene's parts live in a sub-container that ends with the scene.
class LoadSceneModuleCommand final : public Commands::AbstractCommand {
public:
    LoadSceneModuleCommand(ModulesLoader& loader, std::string moduleName, SceneLoadingSettings scene)
        : m_loader(loader), m_alive(loader.m_life.Watch()), m_moduleName(std::move(moduleName)), m_scene(std::move(scene)) {}

    void Execute() override {
        Engine::SceneManager* scenes = Engine::SceneManager::Current();
        if (!scenes) {
            Fail("there is no scene manager");
            return;
        }
        // Named after module and scene, such as "Shop/Main" for scene "Main" of module "Shop". The
        // command owns the container while the scene loads; the load options and the installation
        // step hold raw pointers to it.
        m_pending = m_loader.m_container.CreateSubContainer(m_moduleName + "/" + m_scene.m_name);
        Engine::SceneLoadOptions options;
        options.container = m_pending.get();
        Engine::DI::Container* raw = m_pending.get();
        options.installation = [raw](const std::vector<Engine::GameObject*>& roots) { InstallModuleAsset(roots, *raw); };
        Engine::AsyncOperation load = scenes->LoadSceneAsync(m_scene.m_name, m_scene.m_mode, std::move(options));
        std::weak_ptr<Commands::AbstractCommand> weak = weak_from_this();
        load.OnCompleted([weak](const Engine::AsyncOperation& op) {
            if (auto self = std::static_pointer_cast<LoadSceneModuleCommand>(weak.lock())) self->OnLoaded(op);
        });
    }

private:
    void Fail(const std::string& why) {
        Engine::Log::Error("Module '{}' could not load scene '{}': {}", m_moduleName, m_scene.m_name, why);
        // Nothing was built in the sub-container yet, so it is simply dropped before the failure
        // is reported.
        m_pending.reset();
        OnCompleted(false);
    }

    void OnLoaded(const Engine::AsyncOperation& op) {
        if (!m_alive.Alive()) return;
        if (!op.Succeeded()) {
            Fail(op.Error());
            return;
        }
        // Taken before the move below, which leaves m_pending null.
        Engine::DI::Container* raw = m_pending.get();
        // Filed before Build, so code that runs while the container starts already finds the
        // scene's record in place.
        m_loader.m_sceneContexts.push_back(ModulesLoader::SceneContext{m_scene.m_name, std::move(m_pending)});
        Engine::World* world = Engine::World::Current();
        // Starts the container, which is what lets the Registrator register the module. Without a
        // world the current frame loop is used.
        raw->Build(world ? &world->Loop() : Engine::FrameLoop::Current());
        OnCompleted(true);
    }

    ModulesLoader& m_loader;
    Engine::Lifetime::Watcher m_alive;
    std::string m_moduleName;
    SceneLoadingSettings m_scene;
    std::unique_ptr<Engine::DI::Container> m_pending;
};

// ---- ModulesLoader --------------------------------------------------------------

ModulesLoader::ModulesLoader(Engine::DI::Container& container)
    : m_container(container), m_configs(container.TryResolve<LoaderConfigs>()) {
    if (auto* scenes = Engine::SceneManager::Current()) {
        const Engine::Lifetime::Watcher alive = m_life.Watch();
        m_sceneUnloaded = scenes->sceneUnloaded.Add([this, alive](const std::string& name, int buildIndex) {
            if (alive.Alive()) OnSceneUnloaded(name, buildIndex);
        });
        // Remembered so that the destructor can tell whether the manager it subscribed to is still
        // the current one.
        m_scenes = scenes;
    }
}

ModulesLoader::~ModulesLoader() {
    m_life.End();
    // The stored pointer is compared before it is used, because the manager may have ended or been
    // replaced before the loader.
    if (m_scenes && Engine::SceneManager::Current() == m_scenes) m_scenes->sceneUnloaded.Remove(m_sceneUnloaded);
}

void ModulesLoader::OnSceneUnloaded(const std::string& name, int) {
    // Taken out first: disposing unregisters modules, which may call back here.
    std::vector<std::unique_ptr<Engine::DI::Container>> ended;
    // Goes through the whole list, as several records may carry the same scene name. erase returns
    // the next position, so the iterator advances by itself only when nothing was removed.
    for (auto it = m_sceneContexts.begin(); it != m_sceneContexts.end();) {
        if (it->scene == name) {
            ended.push_back(std::move(it->container));
            it = m_sceneContexts.erase(it);
        } else {
            ++it;
        }
    }
    // Disposal makes each Registrator call RemoveModule on the controller. The containers
    // themselves are freed when `ended` goes out of scope, after the last Dispose.
    for (auto& container : ended) container->Dispose();
}

std::shared_ptr<LoadingModuleConfig> ModulesLoader::GetLoadModuleConfig(const std::string& moduleName) const {
    if (!m_configs) return nullptr;
    std::shared_ptr<LoadingModuleConfig> found;
    int count = 0;
    // Does not stop at the first match, so that duplicates are noticed: three entries of one name
    // give a count of 3, an error and null, not the first entry.
    for (const auto& entry : m_configs->m_configs) {
        if (!entry || entry->m_name != moduleName) continue;
        if (!found) found = entry;
        ++count;
    }
    if (count > 1) {
        Engine::Log::Error("LoaderConfigs has {} entries named '{}'; a module name must be unique", count, moduleName);
        return nullptr;
    }
    return found;
}

std::shared_ptr<Commands::AbstractCommand> ModulesLoader::LoadModuleByConfigCommand(
    std::shared_ptr<LoadingModuleConfig> config, bool onStart) {
    auto sequence = std::make_shared<Commands::SequenceCommand>();
    // An empty sequence stands for nothing to do, so GetModulesLoader can add the result without a
    // test, even for a null entry. With `onStart` false the entry's mode is not looked at.
    if (!config || (onStart && !config->Has(LoadingModuleConfig::Mode::LoadOnStart))) return sequence;
    // A template reference takes precedence; the entry's scenes are loaded only when it has none.
    if (config->HasModuleRef()) {
        sequence->Add(std::make_shared<LoadTemplateModuleCommand>(*this, config));
    } else {
        for (const auto& scene : config->m_scenes)
            sequence->Add(std::make_shared<LoadSceneModuleCommand>(*this, config->m_name, scene));
    }
    return sequence;
}

std::shared_ptr<Commands::AbstractCommand> ModulesLoader::GetModuleLoader(
    const std::string& moduleName, std::function<void(std::shared_ptr<LoadingModuleConfig>)> callback) {
    auto config = GetLoadModuleConfig(moduleName);
    auto done = std::make_shared<DeferredCommand>();
    if (!config) {
        Engine::Log::Error("No module entry named '{}' to load", moduleName);
        // The result is stored before the command has run, so the failure is reported when the
        // caller executes it.
        done->Finish(false);
        return done;
    }
    auto load = LoadModuleByConfigCommand(config, false);
    // The load's own completion only starts the routine; the caller's command completes through
    // `done`.
    load->Completed.Add([done, config, callback](Commands::ICommand&, bool result) {
        // At the end of this frame, once the module's container has started.
        Engine::Routines().Start([done, config, callback, result]() -> Engine::Routine {
            co_await Engine::WaitEndOfFrame();
            // Also runs after a failed load, without being told so; the result goes to the command
            // alone, through Finish.
            if (callback) callback(config);
            done->Finish(result);
        });
    }).Release();
    // Started when the returned command runs.
    auto starter = std::make_shared<Commands::ActionCommand>([load, done](Commands::ActionCommand::Callback finished) {
        // The order matters: the listener first, then `done` is marked as executed, then the load
        // starts. Were `done` not executed, Finish would only store the result and the caller
        // would wait forever.
        done->Completed.Add([finished](Commands::ICommand&, bool result) { finished(result); }).Release();
        done->Execute();
        load->Execute();
    });
    return starter;
}

std::shared_ptr<Commands::AbstractCommand> ModulesLoader::GetModulesLoader(bool onStart) {
    auto sequence = std::make_shared<Commands::SequenceCommand>();
    // The data models first; a model that fails to load (logged by its own
    // steps) does not keep the modules from loading.
    auto models = std::make_shared<Commands::SequenceCommand>();
    Movra::Storage::DataModelsLoader::AddLoadSteps(m_container, *models);
    sequence->Add(std::make_shared<Commands::ActionCommand>([models](Commands::ActionCommand::Callback done) {
        // Passes on true whatever the models reported, which is how their failure is kept from the
        // outer sequence.
        models->Completed.Add([done](Commands::ICommand&, bool) { done(true); }).Release();
        models->Execute();
    }));
    if (m_configs)
        for (const auto& entry : m_configs->m_configs) sequence->Add(LoadModuleByConfigCommand(entry, onStart));
    return sequence;
}

void ModulesLoader::TryUnloadModule(Module* module) {
    if (!module) return;
    // Copied, because the routine below still needs the name after the module may have been
    // destroyed.
    const std::string name = module->ClassName();
    auto config = GetLoadModuleConfig(name);
    // The class name must equal the entry's name to find it. A module without UnloadOnHide stays
    // loaded and registered after hiding.
    if (!config || !config->Has(LoadingModuleConfig::Mode::UnloadOnHide)) return;
    if (config->HasModuleRef()) {
        // The module's panel was made in the module's container: the context
        // goes once that panel has finished hiding, and not at all when the
        // module is shown again meanwhile.
        Engine::Ref<Module> ref(module);
        Engine::Ref<DependedUiBase> ui;
        // The user interface is looked up now, while the module is still registered, and held as a
        // Ref, so the wait below also ends when it is destroyed.
        if (auto controller = m_container.TryResolve<ModulesController>())
            if (auto entry = controller->Container().GetContainer(*module)) ui = entry->Ui;
        const Engine::Lifetime::Watcher alive = m_life.Watch();
        Engine::Routines().Start([this, alive, ref, ui, name]() -> Engine::Routine {
            while (ui && ui->PanelUp()) co_await Engine::WaitFrame();
            // Checked again after the wait, since frames may have passed: the loader may have
            // ended, and the module may be gone or shown once more. In those cases nothing is
            // destroyed or released.
            if (!alive.Alive()) co_return;
            Module* target = ref.Get();
            if (!target || target->IsShowed.Value()) co_return;
            Engine::GameObjectContext* context = target->Context();
            Engine::GameObject* carrier = context ? context->GetGameObject() : nullptr;
            // The instance goes before the asset it was made from is released.
            if (Engine::World* world = Engine::World::Current(); world && carrier) world->Destroy(carrier);
            // Each successful load left one record, so a module loaded twice has two handles under
            // its name, and both are released here.
            for (auto it = m_templates.begin(); it != m_templates.end();) {
                if (it->name == name) {
                    if (Engine::Assets* assets = Engine::Assets::Current()) assets->Release(it->handle);
                    it = m_templates.erase(it);
                } else {
                    ++it;
                }
            }
        });
    }
    // Nothing waits for the unloading. The scene's sub-container is disposed in OnSceneUnloaded,
    // once the scene manager reports that the scene has gone.
    if (Engine::SceneManager* scenes = Engine::SceneManager::Current())
        for (const auto& scene : config->m_scenes) (void)scenes->UnloadSceneAsync(scene.m_name);
}

}  // namespace Movra::Modules
