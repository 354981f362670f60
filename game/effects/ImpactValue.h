#pragma once

#include <cstdint>

namespace Effects {

// The strength of one haptic impulse.
enum class ImpactValue : int32_t { ImpactLight = 0, ImpactMedium = 1, ImpactHeavy = 2 };

}  // namespace Effects
