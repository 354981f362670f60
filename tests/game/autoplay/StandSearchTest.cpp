#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/autoplay/StandSearch.h"

namespace {

using Game::Autoplay::JumpChoice;
using Game::Autoplay::StandSearch;

TEST(StandSearch, TheSeedAloneDecidesTheChoices) {
    const StandSearch a(7), b(7), c(8);
    EXPECT_EQ(a.Choices(), b.Choices());
    EXPECT_NE(a.Choices(), c.Choices());
    std::set<float> holds;
    for (const JumpChoice& choice : a.Choices()) {
        EXPECT_GE(choice.wait, 0.0f);
        EXPECT_LE(choice.wait, 2.0f);
        EXPECT_GE(choice.hold, 0.25f);  // a press short of this is a tap, not a jump
        EXPECT_LE(choice.hold, 1.0f);
        EXPECT_TRUE(choice.airHold == 0.0f || (choice.airHold >= 0.3f && choice.airHold <= 0.8f)) << choice.airHold;
        holds.insert(choice.hold);
    }
    EXPECT_GT(holds.size(), a.Choices().size() / 2);  // a spread of charges, not one tried again
}

TEST(StandSearch, EachPlatformKeepsWhatWorkedAndMovesOnFromWhatDidNot) {
    StandSearch search(3, 2);
    const int n = static_cast<int>(search.Choices().size());
    struct Step {
        const char* platform;
        bool movedOn;
        int choiceAfter;  // the index the platform gets next
    };
    const Step steps[] = {
        {"Platform1", true, 0},   // worked: kept
        {"Platform1", true, 0},
        {"Platform2", false, 1},  // a fall: the next one, for that platform only
        {"Platform1", true, 0},
        {"Platform2", false, 2},
        {"Platform2", true, 2},   // the one that worked stays
        {"Platform2", false, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.platform);
        (void)search.Choose(step.platform);
        search.Report(step.platform, step.movedOn);
        EXPECT_EQ(search.Current(step.platform), step.choiceAfter);
    }
    EXPECT_EQ(search.Current("Platform3"), 0);  // a platform not stood on yet starts at the top
    for (int i = 3; i < n; ++i) search.Report("Platform2", false);
    EXPECT_EQ(search.Current("Platform2"), 0);  // past the last choice it starts over
    EXPECT_EQ(search.Choose("Platform2"), search.Choices()[0]);
}

}  // namespace
