#pragma once

#include <cstdint>

namespace Effects {

// The visual effects gameplay asks for by kind; the numbers are stored in assets.
enum class VfxType : int32_t {
    BarrelExplosion = 0,
    BoxExplosion = 1,
    CollisionDust = 2,
    CollisionObstacle = 3,
    CollisionFireRing = 4,
};

}  // namespace Effects
