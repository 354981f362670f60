#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "game/autoplay/PressTiming.h"

namespace {

using Game::Autoplay::EndsOnStep;

// Runs `frames` frames of the frame loop on a clock with frames of
// `lengths` (cycled) and gives, for each, how far the time it ends at lies
// from a whole number of 0.02 s steps (worked out here from the lengths), and
// whether EndsOnStep took it.
struct Frame {
    double offStep;
    bool onStep;
};
std::vector<Frame> RunFrames(int frames, const std::vector<double>& lengths) {
    Engine::Time::Reset();
    Engine::Time::fixedDeltaTime = 0.02f;
    auto clock = std::make_unique<Engine::SimulatedClock>(60.0);
    Engine::SimulatedClock& c = *clock;
    Engine::FrameLoop loop(std::move(clock));
    std::vector<Frame> out;
    double elapsed = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double length = lengths[i % lengths.size()];
        c.SetNextFrameSeconds(length);
        loop.RunFrame();
        elapsed += length;
        const double past = std::fmod(elapsed, static_cast<double>(Engine::Time::fixedDeltaTime));
        out.push_back({std::min(past, Engine::Time::fixedDeltaTime - past),
                       EndsOnStep(Engine::Time::time - Engine::Time::fixedTime, Engine::Time::fixedDeltaTime)});
    }
    return out;
}

TEST(EndsOnStep, AtSixtyFramesASecondEverySixthFrameEndsOnAStep) {
    const auto frames = RunFrames(600, {1.0 / 60.0});
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].onStep, (i + 1) % 6 == 0);  // the frames ending at 0.1 s, 0.2 s, ...
        if (frames[i].onStep) {
            EXPECT_LT(frames[i].offStep, 1e-6);
        }
    }
}

TEST(EndsOnStep, AWanderingFrameRateTakesTheFramesNearAStepOnly) {
    // 15 to 18 ms frames: now and then one ends within 2 ms of a step.
    const auto frames = RunFrames(600, {0.0151, 0.0172, 0.0163, 0.0180});
    int on = 0;
    for (const Frame& f : frames) {
        on += f.onStep;
        if (f.onStep) {
            EXPECT_LE(f.offStep, 0.002 + 1e-6);
        } else {
            EXPECT_GT(f.offStep, 0.002 - 1e-6);
        }
    }
    EXPECT_GT(on, 30);
}

}  // namespace
