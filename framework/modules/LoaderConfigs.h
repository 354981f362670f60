#pragma once

#include <memory>
#include <vector>

#include "engine/di/Installer.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/modules/LoadingModuleConfig.h"

namespace Movra::Modules {

// The modules of the application: one entry per module and the one shown
// first. Loaded by name "LoaderConfigs" from the built-in resources; it is
// also the installer (order -50) of the module system's services.
class LoaderConfigs final : public Engine::ConfigAsset, public Engine::DI::Installer {
public:
    static constexpr const char* ResourceName = "LoaderConfigs";
    // The configuration installer asset appended after it when it exists.
    static constexpr const char* ConfigsInstallerName = "ConfigsInstaller";

    std::shared_ptr<LoadingModuleConfig> m_mainModuleConfig;
    std::vector<std::shared_ptr<LoadingModuleConfig>> m_configs;

    int InstallationOrder() const override { return -50; }
    // Binds itself, ModulesController, ModulesContainer and ModulesLoader,
    // every entry's configuration assets and installer, queues the entries
    // for injection, then the operations' factories, the module signals and
    // the boot sub-loader.
    void InstallBindings(Engine::DI::Container& container) override;
};

// Registers the hook that puts LoaderConfigs (and "ConfigsInstaller" when
// there is one) among the container's installer assets just before it
// installs, sorted by installation order. A missing LoaderConfigs is logged
// and the application runs without modules.
void PrepareModulesInstallation(Engine::DI::Container& container);

// The module system's template and configuration types; call before loading
// module assets (the linker keeps a library's registrations only when
// something calls into it). Idempotent.
void RegisterModuleTypes();

}  // namespace Movra::Modules
