/*
 * Checks which multiplier the config answers for a level and a try index: the table's item for a
 * level it holds, a random item for every n-th level past its end, and 1 in the remaining cases.
 * The tests fill a config in memory, and the last one does so through JSON. The random generator
 * and the log are shared state outside the config, so the tests that depend on them seed the one
 * and capture the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"

using Movra::ResultScreen::LevelMultipliersConfig;
using Movra::ResultScreen::LevelMultipliersItem;

namespace {

// Levels 0 … 9, level k offering [10 + k, 20 + k], so the item taken shows in the answer.
std::unique_ptr<LevelMultipliersConfig> TenLevels(int eachLevel) {
    auto config = std::make_unique<LevelMultipliersConfig>();
    // First entries run from 10 to 19 and second ones from 20 to 29, so no two items share a value
    // and none equals the fallback of 1.
    for (int k = 0; k < 10; ++k) config->m_levelMultipliersItems.push_back({k, {10 + k, 20 + k}});
    config->m_showMultiplierEachLevel = eachLevel;
    return config;
}

}  // namespace

TEST(LevelMultipliersConfig, TableLookupPastTheTableAndTryIndex) {
    const auto config = TenLevels(3);
    struct Case {
        int level, tryIndex;
        int32_t expected;
    };
    const Case cases[] = {
        {5, 0, 15},   // its own item
        {5, 1, 25},
        {5, 4, 25},   // past the list: the last entry
        {5, -1, 15},  // a negative index reads as the first
        {10, 0, 1},   // (10 − 9 + 1) = 2 is not a multiple of 3
        {12, 0, 1},   // 4 is not either
        {-3, 0, 1},   // before the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " try " << c.tryIndex);
        EXPECT_EQ(config->GetLevelMultiplier(c.level, c.tryIndex), c.expected);
    }
}

TEST(LevelMultipliersConfig, EveryNthLevelPastTheTableTakesARandomItem) {
    const auto config = TenLevels(3);
    // A fixed seed gives the same 200 draws on each run, so the count of distinct values below
    // cannot fail by chance.
    Engine::Random::InitState(7);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int32_t m = config->GetLevelMultiplier(11, 0);  // (11 − 9 + 1) = 3
        // Try index 0 takes the first entry of whichever item is drawn, hence 10 to 19.
        ASSERT_GE(m, 10);
        ASSERT_LE(m, 19);
        seen.insert(m);
    }
    EXPECT_GT(seen.size(), 5u) << "the item is drawn, not fixed";
}

TEST(LevelMultipliersConfig, DegenerateTables) {
    LevelMultipliersConfig empty;
    for (int level : {0, 1, 100}) EXPECT_EQ(empty.GetLevelMultiplier(level, 0), 1);

    LevelMultipliersConfig noMultipliers;
    // The level is found but its list is empty, so there is no last entry to fall back on and the
    // answer is 1.
    noMultipliers.m_levelMultipliersItems.push_back({0, {}});
    EXPECT_EQ(noMultipliers.GetLevelMultiplier(0, 0), 1);
}

TEST(LevelMultipliersConfig, EachLevelBelowOneGivesOnePastTheTableWithAWarning) {
    // Zero could not serve as a divisor. With -2, level 12 gives 12 − 9 + 1 = 4, which divides
    // evenly, so a bare remainder test would draw an item; expecting 1 shows that values below one
    // are turned away first.
    for (int eachLevel : {0, -2}) {
        SCOPED_TRACE(eachLevel);
        const auto config = TenLevels(eachLevel);
        Engine::LogCapture log;
        EXPECT_EQ(config->GetLevelMultiplier(12, 0), 1);
        EXPECT_EQ(config->GetLevelMultiplier(3, 0), 13) << "the table itself still answers";
        // One warning for two lookups: the one at level 3 is answered by the table and adds none.
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    }
}

TEST(LevelMultipliersConfig, RemoteValuesReplaceTheTable) {
    Movra::ResultScreen::LevelMultipliersConfig::Register();
    LevelMultipliersConfig config;
    ASSERT_TRUE(config.SetJsonToConfig("levels_multipliers_config_list",
                                       R"([{"level": 0, "multipliers": [2, 3]}, {"level": 1, "multipliers": [4]}])"));
    ASSERT_TRUE(config.SetJsonToConfig("show_multiplier_each_level", "2"));
    // Index 4 is past the list [2, 3], so its last entry answers.
    EXPECT_EQ(config.GetLevelMultiplier(0, 4), 3);
    EXPECT_EQ(config.GetLevelMultiplier(1, 0), 4);
    EXPECT_EQ(config.m_showMultiplierEachLevel, 2);
    EXPECT_EQ(config.GetLevelMultiplier(3, 0), 1);  // (3 − 1 + 1) = 3 is not a multiple of 2
    // Level 2 gives 2 − 1 + 1 = 2, a multiple of 2, so an item is drawn. No seed is set here, so
    // the first entry of either item is accepted.
    const int32_t drawn = config.GetLevelMultiplier(2, 0);
    EXPECT_TRUE(drawn == 2 || drawn == 4) << drawn;
}
