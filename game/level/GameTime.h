#pragma once

#include "engine/core/Time.h"

namespace Game::Level {

// Game time now: the step's time inside a physics step (contact callbacks).
inline double GameTimeNow() { return Engine::Time::inFixedTimeStep ? Engine::Time::fixedTime : Engine::Time::time; }

}  // namespace Game::Level
