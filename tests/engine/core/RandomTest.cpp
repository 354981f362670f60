/*
 * Checks a generator whose state is shared by its calls, so each test seeds it first and does not
 * depend on what ran before. The tests pin raw output, probe the range functions statistically,
 * and save and restore the state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"

using Engine::Random;

TEST(Random, ASeedGivesTheSameSequenceOnEveryPlatform) {
    // Pinned values of our own generator: a change here breaks saved replays and seeded levels.
    Random::InitState(12345);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 4; ++i) raw.push_back(Random::NextUInt());
    Random::InitState(12345);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Random::NextUInt(), raw[static_cast<size_t>(i)]);
    EXPECT_EQ(raw, (std::vector<uint32_t>{518667457u, 440444462u, 4232892992u, 3757857622u}));
}

TEST(Random, RangesStayInsideTheirBoundsAndCoverThem) {
    Random::InitState(1);
    int seen[5] = {};
    float minValue = 1, maxValue = 0;
    for (int i = 0; i < 20000; ++i) {
        // The upper bound is exclusive, so r is one of -2 to 2 and r + 2 indexes seen from 0 to 4.
        // A failed ASSERT leaves the test, which keeps a bad r from writing outside the array.
        int r = Random::Range(-2, 3);
        ASSERT_GE(r, -2);
        ASSERT_LT(r, 3);
        ++seen[r + 2];
        float f = Random::Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        float v = Random::Value();
        minValue = std::min(minValue, v);
        maxValue = std::max(maxValue, v);
    }
    // 20000 draws over 5 values average 4000 each with a standard deviation near 57, so 300 allows
    // for chance but not for a skewed range.
    for (int count : seen) EXPECT_NEAR(count, 4000, 300);
    EXPECT_LT(minValue, 0.001f);
    EXPECT_GT(maxValue, 0.999f);
    // Empty and reversed integer ranges answer min; reversed float ranges still work.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
    float reversed = Random::Range(2.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 2.0f);
}

TEST(Random, SpherePointsAndStateRoundTrip) {
    Random::InitState(9);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_NEAR(glm::length(Random::OnUnitSphere()), 1.0f, 1e-5f);
        EXPECT_LE(glm::length(Random::InsideUnitSphere()), 1.0f + 1e-6f);
    }
    const Random::State saved = Random::GetState();
    // Declarators are initialised left to right: a is the first draw after the saved state, b the
    // second.
    const float a = Random::Value(), b = Random::Value();
    Random::SetState(saved);
    EXPECT_EQ(Random::Value(), a);
    EXPECT_EQ(Random::Value(), b);
    Random::SetState(Random::State{});  // refused: the generator would be stuck at zero
    EXPECT_NE(Random::GetState(), Random::State{});
}
