/*
 * Plays a four-item bot plan in the real program and checks the report from several sides: the
 * states entered, the stored player, the analytics events and the ads. The four views must tell
 * the same story, so a change to the flow usually means updating several expectations together. A
 * second run on the same data folder then proves that the progress was saved.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// "CustomLevelStartState" -> "Start", "CustomSubLevelStartState" -> "Sub".
std::string ShortStates(const json& states) {
    // The prefix and suffix go first, because the later rules compare the bare name:
    // "CustomLoadingState" loses 6 characters in front and 5 behind and becomes "Loading". The
    // names are joined by single spaces with none at the ends, so the whole flow compares as one
    // string.
    std::string line;
    for (const json& s : states) {
        std::string name = s["state"].get<std::string>();
        if (name.starts_with("Custom")) name = name.substr(6);
        if (name.ends_with("State")) name.resize(name.size() - 5);
        if (name == "LevelStart") name = "Start";
        if (name == "SubLevelStart") name = "Sub";
        if (name.starts_with("Level")) name = name.substr(5);
        line += (line.empty() ? "" : " ") + name;
    }
    return line;
}

// Each entry must hold the key: reading a missing key from a const json object is undefined in
// nlohmann::json.
int Count(const json& list, const std::string& key, const std::string& value) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const json& e) { return e[key] == value; }));
}

}  // namespace

TEST(BotPlanRun, WinReviveMenuRestartDrivesTheFlowAndIsStored) {
    // Declared outside both runs, so the folder and the player saved in it last until the second
    // run has read them.
    TestSupport::TempDir data;
    auto run = TestSupport::RunRagflip({"--headless", "--seconds", "180", "--data-dir", data.Path().string(), "--bot-plan",
                                        "win,revive,menu,restart", "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json report = json::parse(run.out);

    // Each item as planned and nothing more: the bot wins without a fall.
    EXPECT_EQ(ShortStates(report["states"]),
              "Loading Menu "
              "Start Sub Complete Menu "                    // win
              "Start Sub Fail Revive Sub Complete Menu "    // revive
              "Start Sub Fail Menu "                        // menu
              "Start Sub Menu");                            // restart, then the bot rests
    // Starts below zero so that a first state at time 0 passes; equal times are allowed, as two
    // states may be entered in the same frame.
    double last = -1.0;
    for (const json& s : report["states"]) {
        EXPECT_GE(s["t"].get<double>(), last) << report["states"].dump();
        last = s["t"].get<double>();
    }

    // The stored player: two wins, the third level tried twice.
    const json& user = report["user"];
    // The index counts from 0 and the number from 1, so after two wins they are 2 and 3.
    EXPECT_EQ(user["CurrentLevelIndex"]["Value"], 2);
    EXPECT_EQ(user["CurrentLevelNumber"], 3);
    EXPECT_EQ(user["CurrentSubLevel"]["Value"], 0);
    EXPECT_EQ(user["AttemptsLevel"], 2);
    EXPECT_EQ(user["AttemptsCount"], 2);
    EXPECT_EQ(user["UserWinCount"], 2);
    // Read from the reported config, so the test follows the configured reward. With a reward of
    // 50 and 3 and 4 coins collected, the player would hold 2 x 50 + 7 = 107.
    const int winReward = report["config"]["CustomGameConfig"]["win_reward"].get<int>();
    const json& levels = report["levels"];
    ASSERT_GE(levels.size(), 2u) << levels.dump();
    const double collected = levels[0]["coins"].get<double>() + levels[1]["coins"].get<double>();
    ASSERT_EQ(user["Items"].size(), 1u) << user.dump();
    EXPECT_EQ(user["Items"][0]["Id"], "Coins");
    EXPECT_DOUBLE_EQ(user["Items"][0]["Value"].get<double>(), 2.0 * winReward + collected);

    const json& events = report["events"];
    EXPECT_EQ(Count(events, "name", "game_complete_load"), 1);
    // One start for each plan item; the revive continues the same attempt and sends no further
    // start.
    EXPECT_EQ(Count(events, "name", "game_start_level"), 4);
    // Collected in event order, so index 0 is the earlier win or fall and index 1 the later one.
    std::vector<json> completes, fails;
    for (const json& e : events) {
        if (e["name"] == "game_complete_level") completes.push_back(e["parameters"]);
        if (e["name"] == "game_fail_level") fails.push_back(e["parameters"]);
    }
    ASSERT_EQ(completes.size(), 2u) << events.dump();
    for (const json& c : completes) EXPECT_EQ(c["coins_earned"], winReward);
    EXPECT_EQ(completes[0]["level_number"], 1);
    EXPECT_EQ(completes[0]["attempts_count"], 1);
    EXPECT_EQ(completes[1]["level_number"], 2);
    EXPECT_EQ(completes[1]["attempts_count"], 2);  // the revived fall counts an attempt
    // Only the revive and menu items fall; the restart item goes back to the menu without failing.
    ASSERT_EQ(fails.size(), 2u) << events.dump();
    EXPECT_EQ(fails[0]["level_number"], 2);  // the revive item's fall
    EXPECT_EQ(fails[0]["attempts_count"], 1);
    EXPECT_EQ(fails[1]["level_number"], 3);  // the menu item's
    EXPECT_EQ(fails[1]["attempts_count"], 1);

    const json& ads = report["ads"];
    EXPECT_EQ(Count(ads, "placement", "after_result_screen"), 2);
    EXPECT_EQ(Count(ads, "placement", "after_fail_level"), 2);
    EXPECT_EQ(Count(ads, "placement", "after_restart_level"), 1);
    EXPECT_EQ(Count(ads, "kind", "rewarded"), 1);  // the revive
    // Two after wins, two after falls, one after the restart and the rewarded one make six, so an
    // extra ad under some other placement is caught here.
    EXPECT_EQ(ads.size(), 6u) << ads.dump();

    // The next run carries on from the stored level.
    auto again = TestSupport::RunRagflip(
        {"--headless", "--seconds", "10", "--data-dir", data.Path().string(), "--bot-plan", "win", "--report"});
    const json next = json::parse(again.out);
    // The first start is the one that shows where the run resumed: a fresh player would begin at
    // level number 1.
    const auto start = std::find_if(next["events"].begin(), next["events"].end(),
                                    [](const json& e) { return e["name"] == "game_start_level"; });
    ASSERT_NE(start, next["events"].end()) << again.err;
    EXPECT_EQ((*start)["parameters"]["level_number"], 3);
}
