/*
 * Restarts a slot for a new touch; its index survives, as the controller assigns it once.
 */
#include "game/input/TouchData.h"

#include "engine/core/Time.h"

namespace Game::Input {

void TouchData::Reset() {
    time = static_cast<float>(Engine::Time::time);
    wasMoved = false;
    wasOverUI = false;
}

}  // namespace Game::Input
