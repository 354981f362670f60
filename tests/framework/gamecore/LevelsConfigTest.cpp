/*
 * Checks which catalogue entry answers a given level index. Indexes inside the list give the entry
 * at that place; later ones go to a repeat strategy, which picks among the entries marked to
 * repeat. The drawing strategies remember their queue and latest picks in a settings store, so the
 * tests ask for levels in order, reopen the store as a new run would, or plant stale values in it.
 * The rest covers broken lists, the sub-level chosen for a user and a list replaced from JSON.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/SettingsStore.h"
#include "framework/data/User.h"
#include "framework/gamecore/Levels/RepeatLevelsConfig.h"
#include "framework/gamecore/Levels/UserExtension.h"
#include "game/flow/CustomUserExtension.h"
#include "tests/framework/gamecore/GameCoreFixture.h"
#include "tests/support/TempDir.h"

using namespace Movra::GameCore::Levels;

namespace {

LevelConfig Entry(std::string id, bool repeat = true, std::vector<std::string> subLevels = {}) {
    // Fills in a sub-level named after the id, such as "A0_0". This must come before the return,
    // which moves the id away.
    if (subLevels.empty()) subLevels = {fmt::format("{}_0", id)};
    return {std::move(id), repeat, std::move(subLevels)};
}

// Three authored entries that do not repeat, then `repeat` entries that do: positions are "R<i>".
std::vector<LevelConfig> Catalogue(int authored, int repeat) {
    // The first index handed to the strategy is authored + repeat, as the repeating entries are
    // first played in place. With (3, 5), indexes 0 to 7 are in the list and 8 is the first
    // repeat.
    std::vector<LevelConfig> out;
    for (int i = 0; i < authored; ++i) out.push_back(Entry(fmt::format("A{}", i), false));
    for (int i = 0; i < repeat; ++i) out.push_back(Entry(fmt::format("R{}", i)));
    return out;
}

// A catalogue over a settings store on disk, reopened at will (a new run of the app).
struct Strategies : ::testing::Test {
    // Declared before the store, which opens its files in this directory. Members are destroyed in
    // reverse order, so the store goes first.
    TestSupport::TempDir dir;
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::OpenSettingsStore(dir.Path());

    template <typename Strategy>
    std::shared_ptr<LevelsConfig> Make(std::vector<LevelConfig> levels) {
        auto config = std::make_shared<LevelsConfig>();
        auto strategy = std::make_shared<Strategy>();
        // Only the drawing strategies have SetStore; for the others this line is not compiled at
        // all.
        if constexpr (std::is_base_of_v<RepeatDrawLevelsConfig, Strategy>) strategy->SetStore(store);
        config->m_repeatLevelsConfig = strategy;
        config->Levels = std::move(levels);
        return config;
    }
    // The old store is saved and released before the directory is opened again. A configuration
    // made earlier still shares the old one, so a test must drop it first.
    void Reopen() {
        store->Save();
        store.reset();
        store = Engine::Platform::OpenSettingsStore(dir.Path());
    }
};

}  // namespace

TEST_F(Strategies, AuthoredEntriesFirstThenTheDefaultStrategy) {
    LevelsConfig config;
    config.Levels = Catalogue(7, 3);
    EXPECT_EQ(config.GetLevelConfig(0).LevelId, "A0");
    EXPECT_EQ(config.GetLevelConfig(9).LevelId, "R2");  // n - 1: the last authored entry
    // No strategy is set, so the default applies: the index minus 10, modulo 3. Index 13 gives 3
    // mod 3 = 0, which is "R0" again.
    const char* expected[] = {"R0", "R1", "R2", "R0", "R1"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(config.GetLevelConfig(10 + i).LevelId, expected[i]) << 10 + i;
    LevelConfig entry;
    // The Try form stays inside the list: past the end or below zero it answers false and never
    // asks the strategy.
    EXPECT_FALSE(config.TryGetLevelConfig(entry, 10));
    EXPECT_FALSE(config.TryGetLevelConfig(entry, -1));
    EXPECT_TRUE(config.TryGetLevelConfig(entry, 3));
    EXPECT_EQ(entry.LevelId, "A3");
}

TEST_F(Strategies, QueueAndRandomStrategiesAreStableAndStoreNothing) {
    auto levels = Catalogue(2, 3);
    levels.push_back(Entry("R1"));  // a repeated id: the queue strategy answers the first one
    levels.back().SubLevels = {"other"};
    auto queue = Make<RepeatQueueLevelsConfig>(levels);
    // The repeating entries are R0, R1, R2 and the second R1. Index 6 gives position 0.
    EXPECT_EQ(queue->GetLevelConfig(6).SubLevels, (std::vector<std::string>{"R0_0"}));
    EXPECT_EQ(queue->GetLevelConfig(9).SubLevels, (std::vector<std::string>{"R1_0"}));  // (9-6) mod 4 = 3: "R1"

    auto random = Make<RepeatRandomLevelsConfig>(Catalogue(2, 5));
    Engine::Random::InitState(1234);
    const auto before = Engine::Random::GetState();
    std::map<int, std::string> first;
    for (int level = 7; level < 40; ++level) first[level] = random->GetLevelConfig(level).LevelId;
    // Asking again in reverse order shows that the pick depends on the index alone and not on the
    // calls before it.
    for (int level = 39; level >= 7; --level) EXPECT_EQ(random->GetLevelConfig(level).LevelId, first[level]);
    EXPECT_EQ(Engine::Random::GetState(), before);  // the global generator is put back
    std::set<std::string> seen;
    for (const auto& [level, id] : first) seen.insert(id);
    EXPECT_GT(seen.size(), 1u);
    EXPECT_FALSE(store->HasPendingChanges());
}

template <typename Strategy>
struct DrawingStrategies : Strategies {
    // Each strategy brings its own storage keys, so the shared tests read and plant values where
    // the strategy under test looks for them.
    static constexpr RepeatMemoryKeys Keys = Strategy::Keys;
};
using DrawingTypes = ::testing::Types<RepeatRandomHalfLevelsConfig, RepeatRandomUniqueLevelsConfig>;
TYPED_TEST_SUITE(DrawingStrategies, DrawingTypes);

TYPED_TEST(DrawingStrategies, AnIndexKeepsItsEntryAcrossRunsAndWritesOnce) {
    auto config = this->template Make<TypeParam>(Catalogue(3, 5));  // indexes from 8 repeat
    const std::string first = config->GetLevelConfig(8).LevelId;
    // Saving clears the pending changes of the first draw, so the check below sees only what
    // repeated questions would write.
    this->store->Save();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config->GetLevelConfig(8).LevelId, first);
    EXPECT_FALSE(this->store->HasPendingChanges());  // asking again writes nothing

    const std::string second = config->GetLevelConfig(9).LevelId;  // the next level after a win
    // The last two picks are both remembered. The level just won can be asked for again after the
    // next one was drawn.
    EXPECT_EQ(config->GetLevelConfig(8).LevelId, first);             // the level just won
    EXPECT_EQ(config->GetLevelConfig(9).LevelId, second);
    // Releases the strategy's hold on the old store before it is reopened.
    config.reset();
    this->Reopen();
    config = this->template Make<TypeParam>(Catalogue(3, 5));
    EXPECT_EQ(config->GetLevelConfig(9).LevelId, second);
    EXPECT_EQ(config->GetLevelConfig(8).LevelId, first);
    // Still 9 although 8 was asked for last: looking back does not move the memory back.
    EXPECT_EQ(this->store->GetInt(this->Keys.lastLevel, -1), 9);
}

TYPED_TEST(DrawingStrategies, StalePositionsFromALongerListAreDrawnAnew) {
    auto config = this->template Make<TypeParam>(Catalogue(2, 3));  // indexes from 5 repeat
    // Written straight into the store, as if left by a longer list. Only positions 0 to 2 exist
    // now, so 1 is the single usable value.
    this->store->SetString(this->Keys.queue, "7,9,1,x,,-2");
    const std::string picked = config->GetLevelConfig(5).LevelId;
    EXPECT_EQ(picked, "R1");  // 7 and 9 are past the list of three; the junk is ignored
    EXPECT_EQ(this->store->GetInt(this->Keys.lastPosition, -1), 1);

    // Remembered positions past a list shortened since, for the last index
    // (5) and for the one before it (asked for 5 while the last is 6).
    const auto isRepeatEntry = [](const std::string& id) { return id == "R0" || id == "R1" || id == "R2"; };
    // Index 5 is already the last one drawn, so the remembered pick would be used again if 8 were
    // not past the end.
    this->store->SetInt(this->Keys.lastPosition, 8);
    const std::string again = config->GetLevelConfig(5).LevelId;
    EXPECT_TRUE(isRepeatEntry(again)) << again;
    EXPECT_EQ(config->GetLevelConfig(5).LevelId, again);  // stable from now on
    // With 6 as the last index, 5 becomes the one before it, and the answer has to come from the
    // previous position, which is out of range as well.
    this->store->SetInt(this->Keys.lastLevel, 6);
    this->store->SetInt(this->Keys.previousPosition, 6);
    const std::string previous = config->GetLevelConfig(5).LevelId;
    EXPECT_TRUE(isRepeatEntry(previous)) << previous;
    EXPECT_LT(this->store->GetInt(this->Keys.lastPosition, -1), 3);
    EXPECT_EQ(config->GetLevelConfig(1).LevelId, "A1");  // an authored index: no strategy
    // A negative index still gets some entry; which one is left open.
    EXPECT_FALSE(config->GetLevelConfig(-5).LevelId.empty());
}

TYPED_TEST(DrawingStrategies, AnEmptyOrAbsentQueueStartsACycle) {
    for (const char* stored : std::initializer_list<const char*>{"", nullptr}) {
        // Clears what the previous pass stored, so that the null case really starts without a
        // queue.
        this->store->DeleteAll();
        if (stored) this->store->SetString(this->Keys.queue, stored);
        auto config = this->template Make<TypeParam>(Catalogue(1, 4));
        std::set<std::string> cycle;
        // With 1 + 4 entries, repeats start at 5, so levels 5 to 8 are one full cycle and must
        // bring each of the four entries once.
        for (int level = 5; level < 9; ++level) cycle.insert(config->GetLevelConfig(level).LevelId);
        EXPECT_EQ(cycle, (std::set<std::string>{"R0", "R1", "R2", "R3"}));
    }
}

TEST_F(Strategies, RandomHalfPlaysTheFirstHalfOfEachCycleFirst) {
    // One repeat entry: h = 1 and the second part is empty.
    auto single = Make<RepeatRandomHalfLevelsConfig>(Catalogue(1, 1));
    for (int level = 2; level < 7; ++level) EXPECT_EQ(single->GetLevelConfig(level).LevelId, "R0");
    // A one-entry catalogue answers its entry without touching the memory.
    store->DeleteAll();
    // Saved so that nothing is pending; any write by the one-entry catalogue would then show.
    store->Save();
    auto lonely = Make<RepeatRandomHalfLevelsConfig>(std::vector<LevelConfig>{Entry("R0")});
    EXPECT_EQ(lonely->GetLevelConfig(3).LevelId, "R0");
    EXPECT_FALSE(store->HasPendingChanges());

    // Five entries: h = 3, so positions 0, 1, 2 come before 3, 4 in every cycle.
    store->DeleteAll();
    auto five = Make<RepeatRandomHalfLevelsConfig>(Catalogue(0, 5));
    // Cycle 1 covers indexes 10 to 14: the first three must be R0 to R2 in some order, the last
    // two R3 and R4. The indexes are asked for in rising order because each draw uses up part of
    // the stored queue.
    for (int cycle = 0; cycle < 4; ++cycle) {
        std::set<std::string> firstHalf, secondHalf;
        for (int i = 0; i < 3; ++i) firstHalf.insert(five->GetLevelConfig(5 + cycle * 5 + i).LevelId);
        for (int i = 3; i < 5; ++i) secondHalf.insert(five->GetLevelConfig(5 + cycle * 5 + i).LevelId);
        EXPECT_EQ(firstHalf, (std::set<std::string>{"R0", "R1", "R2"})) << "cycle " << cycle;
        EXPECT_EQ(secondHalf, (std::set<std::string>{"R3", "R4"})) << "cycle " << cycle;
    }
}

TEST_F(Strategies, RandomUniquePlaysEveryEntryOncePerCycleAndNeverRepeatsAcrossCycles) {
    auto single = Make<RepeatRandomUniqueLevelsConfig>(Catalogue(2, 1));
    for (int level = 3; level < 9; ++level) EXPECT_EQ(single->GetLevelConfig(level).LevelId, "R0");

    // Two entries are the tightest case for the rule between cycles, five leave room for real
    // shuffling.
    for (int count : {2, 5}) {
        store->DeleteAll();
        auto config = Make<RepeatRandomUniqueLevelsConfig>(Catalogue(3, count));
        std::vector<std::string> played;
        const int n = 3 + count;
        // A thousand levels divide evenly by both counts, giving 500 cycles of two or 200 cycles
        // of five with no partial one at the end.
        for (int level = n; level < n + 1000; ++level) played.push_back(config->GetLevelConfig(level).LevelId);
        std::set<std::string> all;
        for (int i = 0; i < count; ++i) all.insert(fmt::format("R{}", i));
        std::set<std::vector<std::string>> orders;
        for (size_t start = 0; start + count <= played.size(); start += count) {
            std::vector<std::string> cycle(played.begin() + start, played.begin() + start + count);
            EXPECT_EQ(std::set<std::string>(cycle.begin(), cycle.end()), all) << "cycle at " << start;
            if (start > 0) {
                // The first entry of a cycle must differ from the last one of the cycle before, or
                // the player would get the same level twice in a row.
                EXPECT_NE(cycle.front(), played[start - 1]) << "cycle at " << start;
            }
            orders.insert(cycle);
        }
        // Shuffled, not one fixed order (two entries leave one order only: the rule above forces it).
        if (count > 2) {
            EXPECT_GT(orders.size(), 1u);
        }
    }
}

TEST(Shuffle, DeterministicPermutationPerSeed) {
    std::vector<int> base{0, 1, 2, 3, 4, 5, 6, 7};
    auto a = base, b = base, c = base;
    Shuffle(a, 42);
    Shuffle(b, 42);
    Shuffle(c, 43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Sorting brings back the original list, which shows that the shuffle neither lost nor
    // duplicated a value.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, base);
}

TEST(CatalogueProblems, BrokenCataloguesAnswerSafely) {
    Engine::LogCapture log;
    LevelsConfig empty;
    // With no entry at all, the answer is an empty entry, so a caller has to expect a level
    // without sub-levels.
    EXPECT_TRUE(empty.GetLevelConfig(3).SubLevels.empty());
    LevelsConfig noRepeat;
    noRepeat.Levels = Catalogue(2, 0);
    // Nothing may repeat here, so an index past the end falls back to the last entry in the list.
    EXPECT_EQ(noRepeat.GetLevelConfig(5).LevelId, "A1");
    // One error for each of the two lookups above.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u);
    EXPECT_EQ(LevelsConfig::Problem({}), "the list has no entry");
    EXPECT_EQ(LevelsConfig::Problem(Catalogue(2, 0)), "no entry is marked repeat_level");
    // The message counts entries from 0, so the second one is "entry 1". An empty text, as in the
    // last check, means the list is usable.
    EXPECT_EQ(LevelsConfig::Problem({Entry("a"), {"b", true, {}}}), "entry 1 has no sub-level id");
    EXPECT_EQ(LevelsConfig::Problem(Catalogue(1, 1)), "");
}

using TargetLevel = TestSupport::GameCoreFixture;

TEST_F(TargetLevel, TheSubLevelToPlayAndItsErrorMessage) {
    levels->Levels = {Entry("a", {"A0", "A1"}), Entry("b", {"B0"})};
    auto& data = user->Data();
    data.CurrentLevelIndex.SetValue(0);
    data.CurrentSubLevel.SetValue(1);
    EXPECT_EQ(UserExtension::GetTargetLevelId(*user, *config), "A1");
    // The custom form answers the first sub-level here although the user stands at sub-level 1.
    EXPECT_EQ(Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*user, *config), "A0");
    Engine::LogCapture log;
    // Level "a" has sub-levels 0 and 1, so 2 is out of range: the first one is played instead and
    // the error is logged.
    data.CurrentSubLevel.SetValue(2);
    EXPECT_EQ(UserExtension::GetTargetLevelId(*user, *config), "A0");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "Can't start levelIndex(0) with subLevelIndex(2), because total sublevels 2"));
    // Two entries and index 3 give (3 - 2) mod 2 = 1, which is "b".
    data.CurrentLevelIndex.SetValue(3);  // past the catalogue: the default strategy
    data.CurrentSubLevel.SetValue(0);
    EXPECT_EQ(UserExtension::GetTargetLevelId(*user, *config), "B0");
    EXPECT_EQ(Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*user, *config), "B0");
}

TEST_F(TargetLevel, RemoteLevelListReplacesTheCatalogueOnlyWhenItIsUsable) {
    Engine::LogCapture log;
    EXPECT_TRUE(levels->SetJsonToConfig(
        "levels_config_list", R"([{"level_id": "r", "sublevel_ids": ["Remote1"]}])"));
    ASSERT_EQ(levels->Levels.size(), 1u);
    EXPECT_TRUE(levels->Levels[0].RepeatLevel);  // the entry's default
    // Covers an empty text, a list without entries, missing sub-levels, sub-levels that are not a
    // list, an object in place of the list and cut-off JSON.
    for (const char* bad : {"", "[]", "[{\"level_id\": \"x\"}]", "[{\"level_id\": \"x\", \"sublevel_ids\": \"A\"}]",
                            "{\"level_id\": \"x\"}", "[{"}) {
        EXPECT_FALSE(levels->SetJsonToConfig("levels_config_list", bad)) << bad;
    }
    // A refused value must leave the list from the earlier valid one untouched.
    ASSERT_EQ(levels->Levels.size(), 1u);
    EXPECT_EQ(levels->Levels[0].SubLevels, (std::vector<std::string>{"Remote1"}));
    // The text holds the key, a dash and compact JSON, then a space and a line break. repeat_level
    // is written out although the input left it to its default.
    EXPECT_EQ(levels->GetConfigJson(),
              "levels_config_list - [{\"level_id\":\"r\",\"repeat_level\":true,\"sublevel_ids\":[\"Remote1\"]}] \n");
}
