#pragma once

#include <memory>

#include "engine/di/Container.h"
#include "game/character/EAbilityType.h"
#include "game/character/FlipSettingsDecorator.h"

namespace Game::Character {

// Picks the flip settings of a special ability.
class FlipSettingsController {
public:
    std::shared_ptr<FlipSettings> flipSettings;
    std::shared_ptr<JetpackSettingsDecorator> jetpackSettingsDecorator;
    std::shared_ptr<TrampolineSettingsDecorator> trampolineSettingsDecorator;

    // The three settings bound in the container (missing ones stay null).
    void Inject(Engine::DI::Container& container);

    // Trampoline: its decorator; Jetpack: its decorator; otherwise the base
    // (also when the ability's decorator is missing).
    std::shared_ptr<IFlipSettings> GetFlipSettings(EAbilityType abilityType) const;
};

}  // namespace Game::Character
