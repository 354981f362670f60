#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace Engine {

// The one process-wide pseudo-random generator (main thread only). Its own
// algorithm (xoshiro128**), so a seed gives the same sequence on every
// platform and standard library. Without InitState it starts from a seed
// taken from the clock at start-up.
class Random {
public:
    struct State {
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        bool operator==(const State&) const = default;
    };

    static void InitState(int seed);
    static State GetState();
    static void SetState(const State& state);  // an all-zero state (never produced) is refused

    // In [min, maxExclusive); answers min when the range is empty.
    static int Range(int min, int maxExclusive);
    // In [min, maxInclusive] (either order).
    static float Range(float min, float maxInclusive);
    // In [0, 1], both ends included.
    static float Value();
    static Vector3 OnUnitSphere();
    static Vector3 InsideUnitSphere();
    static Vector2 InsideUnitCircle();
    // The raw next 32 bits.
    static uint32_t NextUInt();

private:
    static State s_state;
};

}  // namespace Engine
