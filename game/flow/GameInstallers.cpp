#include "game/flow/GameInstallers.h"

#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "game/flow/AdsDisplayController.h"
#include "game/flow/LevelCoinsSource.h"
#include "game/ui/FoldPanel.h"
#include "game/character/PlayerSettings.h"
#include "game/input/GameInputController.h"
#include "game/level/LevelProgressController.h"
#include "game/level/TrampolineConfig.h"

namespace Game::Installers {

// A scene's context names it.
RAGFLIP_INSTALLER(LevelInstaller, "Game.Installers.LevelInstaller");

void SettingsInstaller::InstallBindings(Engine::DI::Container& container) {
    if (playerSettings) container.Bind<Character::PlayerSettings>().FromInstance(playerSettings);
    if (trampolineConfig) container.Bind<Test::TrampolineConfig>().FromInstance(trampolineConfig);
}

void LevelInstaller::InstallBindings(Engine::DI::Container& container) {
    container.BindInterfacesAndSelfTo<Input::GameInputController, Engine::DI::IInitializable, Engine::DI::ITickable>()
        .AsSingle();
    container.Bind<Movra::GameCore::Gameplay::LevelProgressController>().AsSingle();
}

void FlowInstaller::InstallBindings(Engine::DI::Container& container) {
    container.Bind<UI::Panels::Fold::FoldPanelController>().AsSingle();
    container.BindInterfacesAndSelfTo<Movra::GameCore::Gameplay::AdsDisplayController,
                                      Movra::GameCore::Gameplay::IAdsDisplayController>()
        .AsSingle();
    container.BindInterfacesAndSelfTo<Flow::LevelCoinsSource, Movra::UI::ILevelCoinsSource>().AsSingle();
}

void FlowInstaller::Register() {
    if (!Engine::DI::InstallerRegistry::Has(Name))
        Engine::DI::InstallerRegistry::Register(Name, [] { return std::shared_ptr<Engine::DI::Installer>(std::make_shared<FlowInstaller>()); });
}

}  // namespace Game::Installers
