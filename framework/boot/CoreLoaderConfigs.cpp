/*
 * Puts the configuration asset into a container and sorts the usable installers out of its
 * serialized list. The list holds plain configuration assets, so whether an entry is an installer
 * is only found out at run time. A missing or unsuitable entry is logged and left out, and the
 * rest still come back in their order.
 */
#include "framework/boot/CoreLoaderConfigs.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"

namespace Movra::Modules::Core::Loading {

RAGFLIP_CONFIG(CoreLoaderConfigs, "Movra.Modules.Core.Loading.CoreLoaderConfigs")
    .Field("m_templateInstallers", &CoreLoaderConfigs::m_templateInstallers);

void CoreLoaderConfigs::InstallBindings(Engine::DI::Container& container) {
    container.Bind<CoreLoaderConfigs>().FromInstance(*this);
}

std::vector<std::shared_ptr<Engine::DI::Installer>> CoreLoaderConfigs::TemplateInstallers() const {
    std::vector<std::shared_ptr<Engine::DI::Installer>> out;
    for (size_t i = 0; i < m_templateInstallers.size(); ++i) {
        const auto& entry = m_templateInstallers[i];
        if (!entry) {
            Engine::Log::Error("CoreLoaderConfigs: template installer {} is missing", i);
            continue;
        }
        // A cross-cast between two separate bases; the result shares ownership with the entry, so
        // the asset lives as long as the installer is held.
        auto installer = std::dynamic_pointer_cast<Engine::DI::Installer>(entry);
        if (!installer) {
            Engine::Log::Error("CoreLoaderConfigs: '{}' ({}) is not an installer", entry->DisplayName(),
                               entry->ConfigType());
            continue;
        }
        out.push_back(std::move(installer));
    }
    return out;
}

}  // namespace Movra::Modules::Core::Loading
