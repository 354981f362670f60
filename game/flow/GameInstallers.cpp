/*
 * Fills the dependency containers with the game's services: scene settings, level-scope
 * controllers, and the services behind the flow's states and result screen. Installing mostly
 * records bindings; objects are built when first resolved, except those marked NonLazy. The
 * factory lambdas therefore look up their own dependencies at build time, from the container
 * passed to them.
 */
#include "game/flow/GameInstallers.h"

#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "game/flow/AdsDisplayController.h"
#include "game/flow/CustomGameConfig.h"
#include "game/flow/LevelCoinsSource.h"
#include "game/flow/LevelMoneyProfitSource.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/CustomResultScreenDataFiller.h"
#include "game/meta/Leaderboard/LeaderBoardConfig.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderBoardProvider.h"
#include "game/meta/ResultScreenReport.h"
#include "framework/data/DataModel.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/ResultScreenInstaller.h"
#include "engine/scene/Fields.h"
#include "game/ui/FoldPanel.h"
#include "game/character/PlayerSettings.h"
#include "game/input/GameInputController.h"
#include "game/level/LevelProgressController.h"
#include "game/level/TrampolineConfig.h"

namespace Game::Installers {

// A scene's context names it.
RAGFLIP_INSTALLER(LevelInstaller, "Game.Installers.LevelInstaller");

// A null asset is skipped, not bound as null, so a reader's TryResolve finds no binding.
void SettingsInstaller::InstallBindings(Engine::DI::Container& container) {
    if (playerSettings) container.Bind<Character::PlayerSettings>().FromInstance(playerSettings);
    if (trampolineConfig) container.Bind<Test::TrampolineConfig>().FromInstance(trampolineConfig);
}

void LevelInstaller::InstallBindings(Engine::DI::Container& container) {
    // The interfaces are listed so that the container can initialise and tick the same single
    // instance that others resolve by class.
    container.BindInterfacesAndSelfTo<Input::GameInputController, Engine::DI::IInitializable, Engine::DI::ITickable>()
        .AsSingle();
    container.Bind<Movra::GameCore::Gameplay::LevelProgressController>().AsSingle();
}

// The multiplier table's type must be known before the installer's asset names
// it, the money widget's before the result panel the flow shows is built.
[[maybe_unused]] const bool resultTypes =
    (Movra::ResultScreen::LevelMultipliersConfig::Register(), Meta::CustomMoneyProfitWidget::Register(), true);

RAGFLIP_CONFIG(FlowInstaller, "Game.Installers.FlowInstaller")
    .Field("levelMultipliersConfig", &FlowInstaller::levelMultipliersConfig)
    .Field("leaderBoardConfig", &FlowInstaller::leaderBoardConfig);

void FlowInstaller::InstallBindings(Engine::DI::Container& container) {
    using namespace Engine::DI;
    namespace Board = UI::Widgets::Leaderboard;
    // Shared because several flow states resolve it; separate controllers would each run a cover
    // of their own.
    container.Bind<UI::Panels::Fold::FoldPanelController>().AsSingle();
    // The states ask for the interface, not the class, so dropping it from this list would
    // silently turn their interstitial requests into no-ops.
    container.BindInterfacesAndSelfTo<Movra::GameCore::Gameplay::AdsDisplayController,
                                      Movra::GameCore::Gameplay::IAdsDisplayController>()
        .AsSingle();
    container.BindInterfacesAndSelfTo<Flow::LevelCoinsSource, Movra::UI::ILevelCoinsSource>().AsSingle();

    Movra::ResultScreen::ResultScreenInstaller(levelMultipliersConfig).InstallBindings(container);
    // NonLazy builds the filler without waiting for someone to resolve it.
    container.Bind<Meta::CustomResultScreenDataFiller>()
        .FromMethod([](Container& c) { return std::make_shared<Meta::CustomResultScreenDataFiller>(c); })
        .AsSingle()
        .NonLazy();
    container.Bind<Meta::IMoneyProfitSource>()
        .FromMethod([](Container& c) {
            // The game config is optional: if it is not bound when the source is first built, the
            // source receives null and keeps it, since AsSingle builds it once.
            return std::static_pointer_cast<Meta::IMoneyProfitSource>(std::make_shared<Flow::LevelMoneyProfitSource>(
                c.TryResolve<Movra::GameCore::Main::CustomGameConfig>()));
        })
        .AsSingle();

    if (leaderBoardConfig) container.Bind<Board::LeaderBoardConfig>().FromInstance(leaderBoardConfig);
    // One shared provider, so the points calculated by the win state and the board read from the
    // same object.
    container.BindInterfacesAndSelfTo<Board::LeaderBoardProvider, IInitializable>()
        .FromMethod([](Container& c) { return std::make_shared<Board::LeaderBoardProvider>(c); })
        .AsSingle();
    Movra::Storage::DataModel<>::BindData<Board::Data::LeaderBoardData>(container);

    // Built eagerly, so it is there to be ticked before a win state first resolves it.
    container.BindInterfacesAndSelfTo<Meta::ResultScreenReport, ITickable>().AsSingle().NonLazy();
}

}  // namespace Game::Installers
