#include "game/autoplay/BarSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Game::Autoplay {

namespace {

// Half the hero's width and half the bar's thickness, with a little to spare;
// and how far the knees and toes reach ahead of the hips in a crouch.
constexpr float kClearance = 0.45f;
constexpr float kBodyReach = 0.6f;
// Landings are checked at this many points between their ends.
constexpr int kLandingPoints = 3;

// Whether any bar passes through `at` between `from` and `to` seconds from now.
bool Passes(std::span<const BarSweep> bars, Engine::Vector2 at, double from, double to, double frame) {
    for (const BarSweep& bar : bars) {
        if (glm::length(at - bar.hub) > bar.reach + kBodyReach + kClearance) continue;  // out of its reach
        for (double t = from; t <= to + 1e-9; t += frame)
            if (bar.Hits(at, t)) return true;
    }
    return false;
}

}  // namespace

bool BarSweep::Hits(Engine::Vector2 at, double t) const {
    const double radians = (angle + rate * t) * Engine::Math::Deg2Rad;
    const Engine::Vector2 along(static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)));
    const Engine::Vector2 d = at - hub;
    const float across = std::abs(along.x * d.y - along.y * d.x);
    return across < kClearance && std::abs(glm::dot(along, d)) < reach + kBodyReach;
}

BarWait ClearWait(std::span<const BarSweep> bars, const JumpWindow& jump, double frame) {
    if (bars.empty() || !(frame > 0.0)) return {};
    // A bar lies across any line twice a turn: waiting longer than half a turn finds nothing new.
    double horizon = 0.0;
    for (const BarSweep& bar : bars)
        if (std::abs(bar.rate) > 1e-3f) horizon = std::max(horizon, 180.0 / std::abs(bar.rate));
    for (double wait = 0.0; wait <= horizon + 1e-9; wait += frame) {
        // The hero stands through the wait too: a bar that reaches the stand
        // within it reaches it within every longer one.
        if (Passes(bars, jump.stand, 0.0, wait + jump.ground, frame)) break;
        const double land = wait + jump.ground + jump.flight;
        bool clear = true;
        for (int i = 0; i < kLandingPoints && clear; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(kLandingPoints - 1);
            clear = !Passes(bars, jump.landFrom + (jump.landTo - jump.landFrom) * f, land, land + jump.landed, frame);
        }
        if (clear) return {wait, true};
    }
    return {0.0, false};
}

}  // namespace Game::Autoplay
