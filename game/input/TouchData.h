#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace Game::Input {

// The tracked touch as listeners receive it: a copy taken when the event is
// raised. Positions are screen pixels.
struct TouchData {
    int32_t touchIdx = 0;            // slot index in the controller's table
    float time = 0.0f;               // game time at the start of the frame the touch began
    Engine::Vector2 position{0.0f};  // last recorded finger position
    Engine::Vector2 startPosition{0.0f};
    bool wasMoved = false;   // at least one moved phase since it began
    bool wasOverUI = false;  // over the UI when it began or when it ended

    Engine::Vector2 MoveDelta() const { return position - startPosition; }
    // A new touch: the time is now, the flags clear; positions are left as they are.
    void Reset();
};

}  // namespace Game::Input
