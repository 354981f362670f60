/*
 * Feeds comma-separated plans to BotPlan::Parse and checks either the names in order or the exact
 * error. Items are taken literally: a space or a capital letter makes one unknown, and a trailing
 * comma counts as an empty item.
 */
#include <gtest/gtest.h>

#include "game/flow/BotPlan.h"

namespace {

using Game::Flow::BotPlan;

TEST(BotPlan, ParsesCommaListsAndNamesWhatIsWrong) {
    struct Case {
        const char* text;
        std::vector<std::string> items;  // empty: refused
        const char* error;
    };
    const Case cases[] = {
        {"win", {"win"}, ""},
        {"win,revive,menu,restart,win", {"win", "revive", "menu", "restart", "win"}, ""},
        {"ad,win,ad", {"ad", "win", "ad"}, ""},
        {"", {}, "an item is empty (items: win, ad, revive, menu, restart)"},
        {"win,", {}, "an item is empty (items: win, ad, revive, menu, restart)"},
        {"win, menu", {}, "' menu' is not a plan item (win, ad, revive, menu, restart)"},
        {"WIN", {}, "'WIN' is not a plan item (win, ad, revive, menu, restart)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto plan = BotPlan::Parse(c.text, error);
        // An empty list marks a refusal, so the error column is compared only here; on success the
        // error is just printed if the parse fails.
        if (c.items.empty()) {
            EXPECT_FALSE(plan);
            EXPECT_EQ(error, c.error);
        } else {
            ASSERT_TRUE(plan) << error;
            EXPECT_EQ(plan->Names(), c.items);
        }
    }
}

}  // namespace
