/*
 * Stops a routine through the current frame loop, and clears the caller's handle even when there
 * is no loop.
 */
#include "framework/commands/RoutineExtensions.h"

namespace Movra::Core::Commands::RoutineExtensions {

void StopRoutineSafe(Engine::RoutineHandle& routine) {
    if (!routine) return;
    if (Engine::FrameLoop::Current()) Engine::Routines().Stop(routine);
    routine = {};
}

}  // namespace Movra::Core::Commands::RoutineExtensions
