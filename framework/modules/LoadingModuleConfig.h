#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "framework/modules/ModuleShowValidator.h"
#include "framework/modules/ScriptableModuleInstaller.h"

namespace Movra::Modules {

// A scene a module loads when it has no template.
struct SceneLoadingSettings {
    std::string m_name;
    Engine::LoadSceneMode m_mode = Engine::LoadSceneMode::Additive;
};

// A configuration asset bound in the application-wide container as an
// instance can bind itself under its own class and interfaces too (a module's
// m_configs entry); every such asset is bound as a ConfigAsset under its
// configuration type name in any case.
class IInstanceBinding {
public:
    virtual ~IInstanceBinding() = default;
    virtual void BindInstance(Engine::DI::Container& container, const std::shared_ptr<Engine::ConfigAsset>& self) = 0;
};

// How one module is loaded: from a template object (m_moduleRef) or, without
// one, from scenes; when (at boot, on first show) and whether it unloads on hide.
class LoadingModuleConfig final : public Engine::ConfigAsset, public Engine::DI::IInjectable {
public:
    enum class Mode : int { None = 0, LoadOnStart = 2, UnloadOnHide = 4, All = 6 };

    std::shared_ptr<ModuleShowValidator> m_validator;
    std::shared_ptr<ScriptableModuleInstaller> m_installer;
    std::vector<std::shared_ptr<Engine::ConfigAsset>> m_configs;
    std::string m_name = "ModuleName";  // the class name of the module's Module
    Mode m_loadMode = Mode::UnloadOnHide;
    std::vector<SceneLoadingSettings> m_scenes;
    Engine::AssetRef<Engine::TemplateAsset> m_moduleRef;

    bool Has(Mode flag) const { return (static_cast<int>(m_loadMode) & static_cast<int>(flag)) != 0; }
    bool HasModuleRef() const { return m_moduleRef.IsSet(); }

    // Injects the validator when it takes services.
    void Inject(Engine::DI::Container& container) override;
};

}  // namespace Movra::Modules
