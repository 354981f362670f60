#include "engine/scene/GameObjectContext.h"

#include <algorithm>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ConfigAsset.h"
#include "engine/scene/GameObject.h"

namespace Engine {

// A misspelt installer or a configuration that installs nothing fails the
// file where it is written (and --validate-assets), not the run.
RAGFLIP_COMPONENT(GameObjectContext, GameObjectContext::TypeNameText)
    .Field("installers", &GameObjectContext::installers)
    .Field("installerAssets", &GameObjectContext::installerAssets)
    .Check("installers", "every name must be a registered installer",
           [](const GameObjectContext& c) {
               return std::all_of(c.installers.begin(), c.installers.end(),
                                  [](const std::string& name) { return DI::InstallerRegistry::Has(name); });
           })
    .Check("installerAssets", "every entry must be a configuration asset that is an installer",
           [](const GameObjectContext& c) {
               return std::all_of(c.installerAssets.begin(), c.installerAssets.end(), [](const auto& asset) {
                   return !asset || std::dynamic_pointer_cast<DI::Installer>(asset) != nullptr;
               });
           });

GameObjectContext::GameObjectContext() = default;

// Also when the object goes without its destroy hook (a failed or dry-run
// instantiation): the container never outlives the context.
GameObjectContext::~GameObjectContext() = default;

void GameObjectContext::Inject(DI::Container& parent) {
    if (m_container) return;
    const std::string where = GetGameObject() ? GetGameObject()->Path() : std::string("?");
    auto container = parent.CreateSubContainer(where);
    for (auto& installer : m_codeInstallers) container->Installers().push_back(installer);
    for (const auto& name : installers) {
        if (auto installer = DI::InstallerRegistry::Create(name))
            container->Installers().push_back(std::move(installer));
        else
            Log::Error("GameObjectContext '{}': no installer is registered as '{}'", where, name);
    }
    for (size_t i = 0; i < installerAssets.size(); ++i) {
        const auto& asset = installerAssets[i];
        auto installer = std::dynamic_pointer_cast<DI::Installer>(asset);
        if (installer)
            container->InstallerAssets().push_back(std::move(installer));
        else if (asset)
            Log::Error("GameObjectContext '{}': installer asset {} ('{}', {}) is not an installer", where, i,
                       asset->DisplayName(), asset->ConfigType());
        else
            Log::Error("GameObjectContext '{}': installer asset {} is missing", where, i);
    }
    // Kept before building, so a failing build (it throws) still disposes with us.
    m_container = std::move(container);
    m_container->Build(FrameLoop::Current());
}

void GameObjectContext::OnDestroy() { m_container.reset(); }

}  // namespace Engine
