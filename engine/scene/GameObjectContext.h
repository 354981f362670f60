#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Engine {

class ConfigAsset;

namespace DI {
class Container;
class Installer;
}  // namespace DI

// Gives the objects under it (its own object's other components and every
// descendant) a container of their own: a sub-container of the one that
// instantiates it, with its installers installed, built before any object
// under it is injected, and disposed when the context is destroyed. A scene
// root or a template root carries it; a module or the hero's level scope
// binds its services there without touching the application's.
//
//   {"type": "GameObjectContext", "fields": {
//       "installers": ["Game.Character.HeroInstaller"],          // registered names
//       "installerAssets": [{"path": "config/LevelInstaller.json"}]}}  // installer assets
//
// Code-made installers join through Installers() before the context is
// injected; they install first, then the named ones, then the assets (by
// installation order, as every container installs them).
class GameObjectContext final : public Component {
public:
    static constexpr const char* TypeNameText = "GameObjectContext";

    GameObjectContext();
    ~GameObjectContext() override;
    std::string TypeName() const override { return TypeNameText; }

    // Installer names of the registry (Engine::DI::InstallerRegistry).
    std::vector<std::string> installers;
    // Configuration assets that are installers.
    std::vector<std::shared_ptr<ConfigAsset>> installerAssets;

    // Installers added in code; read when the context is injected.
    std::vector<std::shared_ptr<DI::Installer>>& Installers() { return m_codeInstallers; }

    // Makes, installs and builds the sub-container of `parent`. An unknown
    // installer name or an asset that is not an installer is logged and
    // skipped; the rest still installs. Runs once.
    void Inject(DI::Container& parent) override;

    // The objects' container: null before injection and after destruction.
    DI::Container* GetContainer() const { return m_container.get(); }

protected:
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<DI::Installer>> m_codeInstallers;
    std::unique_ptr<DI::Container> m_container;
};

}  // namespace Engine
