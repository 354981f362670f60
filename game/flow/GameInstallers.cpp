#include "game/flow/GameInstallers.h"

#include "engine/di/Container.h"
#include "game/character/PlayerSettings.h"
#include "game/input/GameInputController.h"
#include "game/level/LevelProgressController.h"
#include "game/level/TrampolineConfig.h"

namespace Game::Installers {

void SettingsInstaller::InstallBindings(Engine::DI::Container& container) {
    if (playerSettings) container.Bind<Character::PlayerSettings>().FromInstance(playerSettings);
    if (trampolineConfig) container.Bind<Test::TrampolineConfig>().FromInstance(trampolineConfig);
}

void LevelInstaller::InstallBindings(Engine::DI::Container& container) {
    container.BindInterfacesAndSelfTo<Input::GameInputController, Engine::DI::IInitializable, Engine::DI::ITickable>()
        .AsSingle();
    container.Bind<Movra::GameCore::Gameplay::LevelProgressController>().AsSingle();
}

}  // namespace Game::Installers
