#pragma once

#include "game/character/EAbilityType.h"

namespace Movra::GameCore::Gameplay {

// The hero's special ability (one enumeration for the hero and the level).
using EAbilityType = ::Game::EAbilityType;

// Switches the hero's current special ability.
class IAbilityController {
public:
    virtual ~IAbilityController() = default;
    virtual void SetAbility(EAbilityType type) = 0;
};

}  // namespace Movra::GameCore::Gameplay
