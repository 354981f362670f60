#pragma once

#include "engine/core/Routine.h"

namespace Movra::Core::Commands {

namespace RoutineExtensions {

// Stops the routine only if one is given, and forgets it.
void StopRoutineSafe(Engine::RoutineHandle& routine);

}  // namespace RoutineExtensions

}  // namespace Movra::Core::Commands
