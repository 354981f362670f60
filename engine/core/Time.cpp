/*
 * Puts the shared static clock readings and settings back to the same values as their initialisers
 * in the header.
 */
#include "engine/core/Time.h"

namespace Engine {

void Time::Reset() {
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    time = 0.0;
    unscaledTime = 0.0;
    realtimeSinceStartup = 0.0;
    timeScale = 1.0f;
    fixedDeltaTime = 0.02f;
    fixedTime = 0.0;
    inFixedTimeStep = false;
    frameCount = 0;
    targetFrameRate = 60;
    vSync = true;
    maximumFixedStepsPerFrame = 8;
}

}  // namespace Engine
