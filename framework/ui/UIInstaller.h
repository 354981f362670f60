#pragma once

#include <string>

#include "engine/di/Installer.h"

namespace Engine {
class Assets;
}

namespace Movra::UI {

// The user-interface services of the application container: the three panel
// signals, the loading awaiter (created with the container), the CoreUIConfig
// instance and the one panel manager, built from its template and kept across
// scene loads. Registers the UI framework's template types first.
class UIInstaller final : public Engine::DI::Installer {
public:
    static constexpr const char* kManagerTemplate = "UIManager";
    static constexpr const char* kConfig = "CoreUIConfig";

    // `assets`: the folder the templates and the configuration come from
    // (null: Engine::Assets::Current() when the bindings install).
    explicit UIInstaller(Engine::Assets* assets = nullptr, std::string managerTemplate = kManagerTemplate,
                         std::string configAddress = kConfig);
    void InstallBindings(Engine::DI::Container& container) override;

private:
    Engine::Assets* m_assets;
    std::string m_managerTemplate;
    std::string m_configAddress;
};

}  // namespace Movra::UI
