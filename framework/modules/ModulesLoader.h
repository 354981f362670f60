#pragma once

#include "engine/core/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "framework/commands/AbstractCommand.h"
#include "framework/modules/LoadingModuleConfig.h"

namespace Movra::Modules {

class LoaderConfigs;
class Module;

// Loads the part components under `roots` into `container`: animation-state
// behaviours bound as instances first, then the parts sorted modules, views,
// user interfaces (any other part logs "Unknown base type for " and goes
// last), each installed, and finally the Registrator that files the module
// with the controller when the container starts.
void InstallModuleAsset(const std::vector<Engine::GameObject*>& roots, Engine::DI::Container& container);

// Loads and unloads modules by their entries of LoaderConfigs: a template
// object instantiated (kept across scene loads) in a context of its own with
// a sub-container of the application container, or scenes loaded with the
// same installation step. A template or scene that fails to load completes
// the load command with failure.
class ModulesLoader {
public:
    explicit ModulesLoader(Engine::DI::Container& container);
    ~ModulesLoader();

    // The boot loader: one load per registered data model, then one per entry.
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetModulesLoader(bool onStart);
    // Loads the named entry; `callback(entry)` runs at the end of the frame it completed in.
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> GetModuleLoader(
        const std::string& moduleName, std::function<void(std::shared_ptr<LoadingModuleConfig>)> callback = {});
    // The single entry with that name; null (with an error for a duplicate) otherwise.
    std::shared_ptr<LoadingModuleConfig> GetLoadModuleConfig(const std::string& moduleName) const;
    // With UnloadOnHide: destroys the module's context object, releases its
    // asset and unloads the entry's scenes.
    void TryUnloadModule(Module* module);

    // Used by the load commands.
    std::shared_ptr<Movra::Core::Commands::AbstractCommand> LoadModuleByConfigCommand(
        std::shared_ptr<LoadingModuleConfig> config, bool onStart);

private:
    friend class LoadTemplateModuleCommand;
    friend class LoadSceneModuleCommand;
    struct LoadedTemplate {
        std::string name;
        Engine::AssetHandle<Engine::TemplateAsset> handle;
    };
    struct SceneContext {
        std::string scene;
        std::unique_ptr<Engine::DI::Container> container;
    };
    void OnSceneUnloaded(const std::string& name, int buildIndex);

    Engine::DI::Container& m_container;
    std::shared_ptr<LoaderConfigs> m_configs;
    std::vector<LoadedTemplate> m_templates;
    std::vector<SceneContext> m_sceneContexts;
    Engine::SceneManager* m_scenes = nullptr;
    Engine::EventHandle m_sceneUnloaded;
    Engine::Lifetime m_life;
};

}  // namespace Movra::Modules
