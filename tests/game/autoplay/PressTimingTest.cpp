#include <gtest/gtest.h>

#include <cmath>

#include "game/autoplay/PressTiming.h"

namespace {

using Game::Autoplay::AlignedPressDelay;

constexpr double kFrame = 1.0 / 60.0, kStep = 0.02;

// The residue a frame clock leaves `frames` frames on: each frame adds a
// frame's time, each whole step taken off.
double ResidueAfter(double residue, int frames) {
    for (int i = 0; i < frames; ++i) residue = std::fmod(residue + kFrame + 1e-9, kStep) - 1e-9;
    return std::max(residue, 0.0);
}

TEST(AlignedPressDelay, LandsOnTheFrameAStepEndsOnThenWaitsTheMeasuredOffset) {
    for (int units = 0; units < 6; ++units) {
        const double residue = units * kStep / 6.0;
        for (double wait : {0.0, 0.02, 0.5, 0.8, 1.0}) {
            SCOPED_TRACE(testing::Message() << "residue " << residue << ", wait " << wait);
            const double delay = AlignedPressDelay(wait, residue, kFrame, kStep);
            EXPECT_GE(delay, wait - 1e-9);
            EXPECT_LT(delay, wait + 0.1 + 0.02 + 1e-9);  // at most one turn of the pattern more
            // The frame 0.02 s before the press is one a step ended exactly on.
            const double frames = (delay - 0.02) / kFrame;
            ASSERT_NEAR(frames, std::round(frames), 1e-6);
            EXPECT_NEAR(ResidueAfter(residue, static_cast<int>(std::round(frames))), 0.0, 1e-6);
        }
    }
}

TEST(AlignedPressDelay, OtherClocksGetTheWaitAsIs) {
    const struct {
        double frame, step;
    } clocks[] = {{1.0 / 50.0, kStep}, {1.0 / 144.0, kStep}, {kFrame, 0.01}, {0.0, kStep}, {kFrame, 0.0}};
    for (const auto& c : clocks) EXPECT_DOUBLE_EQ(AlignedPressDelay(0.8, 0.005, c.frame, c.step), 0.8);
}

}  // namespace
