#pragma once

#include <functional>

namespace TestSupport {

// Mixed into a fixture that owns a frame loop: steps the current loop (the
// one the fixture made) frame by frame.
struct FrameSteps {
    static void Frames(int n);
    // Runs frames until `done` holds after one, or `max` frames; answers the
    // frames run, -1 when `done` never held.
    static int FramesUntil(const std::function<bool()>& done, int max = 600);
};

}  // namespace TestSupport
