#pragma once

#include <span>

#include "engine/core/Math.h"

namespace Game::Autoplay {

// A bar turning about a vertical axis over the course, low enough to knock
// over whoever stands in its way (positions are the course's x and z).
struct BarSweep {
    Engine::Vector2 hub{0.0f};
    float reach = 0.0f;   // m from the hub to each end
    float angle = 0.0f;   // degrees now, the bar's direction from +z towards +x
    float rate = 0.0f;    // degrees a second, the same way

    // Whether the bar, `t` seconds from now, passes through a hero standing at `at`.
    bool Hits(Engine::Vector2 at, double t) const;
};

// What a jump needs clear of the sweeping bars: standing at `stand` for
// `ground` seconds more (the rest before the press, and the charge), in the
// air `flight` seconds, then standing on anywhere in `landFrom`..`landTo`
// for `landed` seconds (the next stand, up to its take-off).
struct JumpWindow {
    Engine::Vector2 stand{0.0f};
    double ground = 0.0;
    double flight = 0.0;
    Engine::Vector2 landFrom{0.0f};
    Engine::Vector2 landTo{0.0f};
    double landed = 0.0;
};

// How much longer to wait before the jump so that no bar passes through the
// hero on the ground before it or after it, in steps of `frame` seconds
// within one pass of the slowest bar (`clear`); when no wait clears both, 0
// and not clear.
struct BarWait {
    double seconds = 0.0;
    bool clear = true;
};
BarWait ClearWait(std::span<const BarSweep> bars, const JumpWindow& jump, double frame);

}  // namespace Game::Autoplay
