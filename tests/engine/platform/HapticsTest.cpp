/*
 * Checks the record that the haptics object keeps of each impact, and the rumble patterns behind
 * the three strengths. Impacts are stamped with the global real time, which the tests set by hand
 * before playing and reset at the end so that later tests are not affected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"

using namespace Engine;
using namespace Engine::Platform;

TEST(Haptics, EveryImpactIsRecordedWithItsKindAndTime) {
    RumbleHaptics haptics(/*useControllers=*/true);  // no controller here: recording only
    Time::realtimeSinceStartup = 1.5;
    haptics.LightImpact();
    Time::realtimeSinceStartup = 2.0;
    haptics.MediumImpact();
    haptics.HeavyImpact();
    ASSERT_EQ(haptics.Records().size(), 3u);
    const HapticImpact expected[] = {HapticImpact::Light, HapticImpact::Medium, HapticImpact::Heavy};
    const double times[] = {1.5, 2.0, 2.0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(haptics.Records()[i].impact, expected[i]);
        EXPECT_DOUBLE_EQ(haptics.Records()[i].time, times[i]);
        // Compared with HasController instead of with false, so the check also holds on a machine
        // that has a controller attached.
        EXPECT_EQ(haptics.Records()[i].rumbled, haptics.HasController());
    }
    Time::Reset();
}

TEST(Haptics, PatternsGrowStrongerAndLongerFromLightToHeavy) {
    RumblePattern light = RumbleHaptics::PatternOf(HapticImpact::Light);
    RumblePattern medium = RumbleHaptics::PatternOf(HapticImpact::Medium);
    RumblePattern heavy = RumbleHaptics::PatternOf(HapticImpact::Heavy);
    EXPECT_LT(light.lowFrequency, medium.lowFrequency);
    EXPECT_LT(medium.lowFrequency, heavy.lowFrequency);
    EXPECT_LT(light.milliseconds, medium.milliseconds);
    EXPECT_LT(medium.milliseconds, heavy.milliseconds);
    EXPECT_GT(light.milliseconds, 0u);
}

TEST(Haptics, TheRecordKeepsOnlyTheLatestImpacts) {
    RumbleHaptics haptics(/*useControllers=*/false);
    // Ten impacts more than fit are played, stamped 0 to kMaxRecords + 9. Those stamped 0 to 9 are
    // dropped, so the oldest one left is 10.
    for (size_t i = 0; i < RumbleHaptics::kMaxRecords + 10; ++i) {
        Time::realtimeSinceStartup = static_cast<double>(i);
        haptics.Play(i % 2 ? HapticImpact::Heavy : HapticImpact::Light);
    }
    ASSERT_EQ(haptics.Records().size(), RumbleHaptics::kMaxRecords);
    EXPECT_DOUBLE_EQ(haptics.Records().front().time, 10.0);
    EXPECT_DOUBLE_EQ(haptics.Records().back().time, static_cast<double>(RumbleHaptics::kMaxRecords + 9));
    haptics.ClearRecords();
    EXPECT_TRUE(haptics.Records().empty());
    Time::Reset();
}
