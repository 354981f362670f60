/*
 * Steps whichever frame loop is current; without one the test fails and no frame runs.
 */
#include "tests/support/FrameSteps.h"

#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"

namespace TestSupport {

namespace {
Engine::FrameLoop* CurrentLoop() {
    Engine::FrameLoop* loop = Engine::FrameLoop::Current();
    if (!loop) ADD_FAILURE() << "no frame loop to step: the fixture makes one first";
    return loop;
}
}  // namespace

void FrameSteps::Frames(int n) {
    Engine::FrameLoop* loop = CurrentLoop();
    for (int i = 0; loop && i < n; ++i) loop->RunFrame();
}

int FrameSteps::FramesUntil(const std::function<bool()>& done, int max) {
    Engine::FrameLoop* loop = CurrentLoop();
    for (int i = 1; loop && i <= max; ++i) {
        loop->RunFrame();
        // Asked only after a frame, so a condition that holds from the start still costs one and
        // gives 1.
        if (done()) return i;
    }
    return -1;
}

}  // namespace TestSupport
