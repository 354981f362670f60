#pragma once

#include <cstdint>
#include <memory>

#include "engine/di/Installer.h"
#include "engine/scene/ConfigAsset.h"

namespace Game::Character {
class PlayerSettings;
}
namespace Test {
class TrampolineConfig;
}
namespace Movra::ResultScreen {
class LevelMultipliersConfig;
}
namespace Game::UI::Widgets::Leaderboard {
class LeaderBoardConfig;
}

namespace Game::Installers {

// The game scene's settings: each configuration asset given is bound as that
// instance, in this order: the hero's PlayerSettings, the finale's
// TrampolineConfig. One not given is not bound (its readers keep their code
// defaults). The flip settings and their controller, the ability decorators
// and the see-through settings join this list with their classes. The game's
// CustomGameConfig comes with the game core module.
class SettingsInstaller final : public Engine::DI::Installer {
public:
    std::shared_ptr<Character::PlayerSettings> playerSettings;
    std::shared_ptr<Test::TrampolineConfig> trampolineConfig;

    void InstallBindings(Engine::DI::Container& container) override;
};

// The level scope's services, in this order: the touch controller (shared,
// initialised and ticked by the container), the level progress (shared).
// AdditionalUserData is not bound here: it is the application container's
// (a second copy would save over the first). The game runs no scope per
// level: the ads gate, fold, result filler and leaderboard bindings live with
// the game core (FlowInstaller); effects, tutorial and the coins-awaiter join
// this list, in their places, with their classes.
class LevelInstaller final : public Engine::DI::Installer {
public:
    // Editor data for the haptic queue: seconds between pulses, longest queue.
    float hapticDelay = 0.05f;
    int32_t hapticQueueLength = 2;

    void InstallBindings(Engine::DI::Container& container) override;
};

// The game core module's game services, the asset "FlowInstaller" of its
// context (the game has no container per level: the level scope's result and
// leaderboard bindings live here, with the states that use them), in this order:
// the fold transition's controller, the interstitial gate, the in-level coin
// counter's source; the result screen (its data, the multiplier table given,
// its session filler); the game's result filler (shared, eager); the money
// widget's figures (the game config's win reward, the level's coins, the
// finale's jumps); the leaderboard provider (shared, with interfaces) and its
// data model with the board config given; the result screens' run report.
class FlowInstaller final : public Engine::ConfigAsset, public Engine::DI::Installer {
public:
    std::shared_ptr<Movra::ResultScreen::LevelMultipliersConfig> levelMultipliersConfig;
    std::shared_ptr<UI::Widgets::Leaderboard::LeaderBoardConfig> leaderBoardConfig;

    void InstallBindings(Engine::DI::Container& container) override;
};

}  // namespace Game::Installers
