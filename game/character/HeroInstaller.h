#pragma once

#include <memory>

#include "engine/di/Installer.h"
#include "engine/scene/ConfigAsset.h"

namespace Game::Character {

class FlipSettings;
class JetpackSettingsDecorator;
class PlayerSettings;
class TrampolineSettingsDecorator;

// The hero's level-scope bindings, one installer asset for every scope that
// holds a hero (the sandbox, the level): the hero's settings and their
// controller, touch gestures, the ability controller, the skin factory and
// controller, and the haptic queue when the scope above binds none.
class HeroInstaller final : public Engine::ConfigAsset, public Engine::DI::Installer {
public:
    std::shared_ptr<PlayerSettings> playerSettings;
    std::shared_ptr<FlipSettings> flipSettings;
    std::shared_ptr<JetpackSettingsDecorator> jetpackSettingsDecorator;
    std::shared_ptr<TrampolineSettingsDecorator> trampolineSettingsDecorator;

    void InstallBindings(Engine::DI::Container& container) override;
};

}  // namespace Game::Character
