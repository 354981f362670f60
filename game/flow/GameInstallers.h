#pragma once

#include <cstdint>
#include <memory>

#include "engine/di/Installer.h"

namespace Game::Character {
class PlayerSettings;
}
namespace Test {
class TrampolineConfig;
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
// (a second copy would save over the first). The ads gate, effects, ability,
// fold, tutorial, result filler, skin, leaderboard and coins-awaiter
// bindings join this list, in their places, with their classes.
class LevelInstaller final : public Engine::DI::Installer {
public:
    // Editor data for the haptic queue: seconds between pulses, longest queue.
    float hapticDelay = 0.05f;
    int32_t hapticQueueLength = 2;

    void InstallBindings(Engine::DI::Container& container) override;
};

// The game core module's game services, named "Game.Installers.FlowInstaller"
// in its context: the fold transition's controller, the interstitial gate and
// the in-level coin counter's source, each shared by the game's states and panels.
class FlowInstaller final : public Engine::DI::Installer {
public:
    static constexpr const char* Name = "Game.Installers.FlowInstaller";
    void InstallBindings(Engine::DI::Container& container) override;
    // Makes the name known to contexts (idempotent).
    static void Register();
};

}  // namespace Game::Installers
