#pragma once

#include <cstdint>

namespace Movra::GameCore::Gameplay {

// The hero's special ability; the numbers are stored in assets and records.
enum class EAbilityType : int32_t { None = 0, Jetpack = 1, Trampoline = 2 };

// Switches the hero's current special ability.
class IAbilityController {
public:
    virtual ~IAbilityController() = default;
    virtual void SetAbility(EAbilityType type) = 0;
};

}  // namespace Movra::GameCore::Gameplay
