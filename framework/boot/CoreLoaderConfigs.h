#pragma once

#include <memory>
#include <vector>

#include "engine/di/Installer.h"
#include "engine/scene/ConfigAsset.h"

namespace Movra::Modules::Core::Loading {

// The boot's installer asset, loaded by name "CoreLoaderConfigs" from the
// built-in resources: binds itself and lists the template installers the
// application container adds to its own.
class CoreLoaderConfigs final : public Engine::ConfigAsset, public Engine::DI::Installer {
public:
    static constexpr const char* ResourceName = "CoreLoaderConfigs";

    // Configuration assets that are installers; any other kind is refused
    // with an error when the container is prepared.
    std::vector<std::shared_ptr<Engine::ConfigAsset>> m_templateInstallers;

    void InstallBindings(Engine::DI::Container& container) override;
    int InstallationOrder() const override { return -100; }

    // The listed entries that are installers, in list order.
    std::vector<std::shared_ptr<Engine::DI::Installer>> TemplateInstallers() const;
};

}  // namespace Movra::Modules::Core::Loading
