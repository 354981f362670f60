#include <gtest/gtest.h>

#include <vector>

#include "game/autoplay/BarSweep.h"

namespace {

using Game::Autoplay::BarSweep;
using Game::Autoplay::ClearWait;
using Game::Autoplay::JumpWindow;

constexpr double kFrame = 1.0 / 60.0;

// A 4 m bar turning at 45 degrees a second about a hub 1.3 m to the side of
// the lane (x = 0) at z = 10: at -90 (or 90) degrees it lies across the lane
// there, every 4 s.
BarSweep Bar(float angle) { return {{1.3f, 10.0f}, 2.0f, angle, 45.0f}; }

TEST(BarSweep, HitsWhoStandsUnderItsLineWithinItsReachOnly) {
    const struct {
        float angle;
        Engine::Vector2 at;
        bool hit;
    } cases[] = {
        {-90.0f, {0.0f, 10.0f}, true},    // lying across the lane right there
        {-90.0f, {0.0f, 10.4f}, true},    // within half a body of its line
        {-90.0f, {0.0f, 10.6f}, false},
        {90.0f, {0.0f, 10.0f}, true},     // the other end, the same line
        {0.0f, {0.0f, 10.0f}, false},     // along +z, beside the lane
        {-45.0f, {0.0f, 11.3f}, true},    // 1.84 m out along its line
        {-90.0f, {-1.5f, 10.0f}, false},  // 2.8 m from the hub: past its end and the body's reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.at.x << ", " << c.at.y);
        EXPECT_EQ(Bar(c.angle).Hits(c.at, 0.0), c.hit);
    }
    // It turns: lying across the lane at 10 two seconds after pointing 90 degrees away.
    EXPECT_FALSE(Bar(0.0f).Hits({0.0f, 10.0f}, 0.0));
    EXPECT_TRUE(Bar(-180.0f).Hits({0.0f, 10.0f}, 2.0));
}

TEST(BarSweep, WaitsUntilTheStandAndTheLandingAreBothClear) {
    // The bar reaches across the lane at z = 10 at t = 1 s (from -135: 90
    // degrees on at 45 a second), and again 4 s later.
    const std::vector<BarSweep> bars = {Bar(-135.0f)};
    JumpWindow jump;
    jump.ground = 1.5;
    jump.flight = 0.85;
    jump.landed = 2.2;
    // Standing where it passes: a jump now would still be on the ground at 1 s.
    jump.stand = {0.0f, 10.0f};
    jump.landFrom = jump.landTo = {0.0f, 14.0f};  // out of its reach
    auto wait = ClearWait(bars, jump, kFrame);
    EXPECT_FALSE(wait.clear);  // no wait helps: it comes round before any take-off
    EXPECT_DOUBLE_EQ(wait.seconds, 0.0);

    // Standing out of reach and landing where it passes: land once it has gone by.
    jump.stand = {0.0f, 6.0f};
    jump.landFrom = jump.landTo = {0.0f, 10.0f};
    wait = ClearWait(bars, jump, kFrame);
    ASSERT_TRUE(wait.clear);
    const double landing = wait.seconds + jump.ground + jump.flight;
    for (double t = landing; t <= landing + jump.landed; t += kFrame) EXPECT_FALSE(bars[0].Hits({0.0f, 10.0f}, t)) << t;

    // Nothing sweeping: no wait.
    wait = ClearWait({}, jump, kFrame);
    EXPECT_TRUE(wait.clear);
    EXPECT_DOUBLE_EQ(wait.seconds, 0.0);
}

}  // namespace
