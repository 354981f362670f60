#pragma once

#include <cstdint>

namespace Game {

// The hero's special ability in a level.
enum class EAbilityType : int32_t { None = 0, Jetpack = 1, Trampoline = 2 };

}  // namespace Game
