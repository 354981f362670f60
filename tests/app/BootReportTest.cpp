#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using TestSupport::ReportOf;

}  // namespace

TEST(BootReport, AHeadlessRunBootsToTheGameSceneAndReportsEveryPhaseAndTarget) {
    TestSupport::TempDir data;
    auto run = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "5", "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = ReportOf(run.out);
    ASSERT_TRUE(report.is_object()) << run.out;

    EXPECT_EQ(report["boot_phases"], (nlohmann::json{"container_prepared", "loading_screen", "waiters", "sub_loaders",
                                                     "game_scene_loaded", "boot_scene_unloaded", "loading_hidden"}))
        << report.dump();
    // 0.25 before the waiters, 0.55 before the sub-loaders and again as their
    // progress is first read (0); the modules' sub-loader then reports 0.45
    // (preload), 0.75 (player data and modules), 0.95 (main module) and 1,
    // each read as 0.55 + v x 0.45; the completion sets 1.
    EXPECT_EQ(report["loading_targets"], (nlohmann::json{0.25, 0.55, 0.55, 0.7525, 0.8875, 0.9775, 1.0, 1.0}))
        << report.dump();
    // Modules loaded at start are registered, in registration order.
    EXPECT_EQ(report["modules"], (nlohmann::json{"GameCoreModule", "RateUsModule"})) << report.dump();
    EXPECT_EQ(report["boot_completed"], true);
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST(BootReport, TheGameCoreReportsItsStateLevelAndRemoteConfiguredAssets) {
    struct Case {
        const char* remoteConfig;  // null: no file
        bool sendGameStart;
        const char* levelId;
        const char* logged;  // a problem the log names, or null
    };
    const Case cases[] = {
        {nullptr, true, "Level1", nullptr},
        {R"({"send_event_game_start": " FALSE ",
             "levels_config_list": "[{\"level_id\": \"r\", \"sublevel_ids\": [\"Level2\"]}]"})", false, "Level2", nullptr},
        // Malformed: the defaults stay. An unusable list: the authored catalogue stays.
        {R"({"send_event_game_start": "false", )", true, "Level1", "remote_config.json: malformed JSON at line 1"},
        {R"({"levels_config_list": "[{\"level_id\": \"r\"}]"})", true, "Level1",
         "Remote value 'levels_config_list' of LevelsConfig does not parse: entry 0 has no sub-level id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remoteConfig ? c.remoteConfig : "no remote_config.json");
        TestSupport::TempDir data;
        if (c.remoteConfig) std::ofstream(data.Path() / "remote_config.json") << c.remoteConfig;
        auto run = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "3", "--report"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = ReportOf(run.out);
        ASSERT_TRUE(report.is_object()) << run.out;
        EXPECT_EQ(report["state"], "CustomMenuState");
        EXPECT_EQ(report["level_id"], c.levelId);
        // The states entered with their simulated seconds; the loading state is left once the level has loaded.
        ASSERT_EQ(report["states"].size(), 2u) << report.dump();
        EXPECT_EQ(report["states"][0]["state"], "CustomLoadingState");
        EXPECT_EQ(report["states"][1]["state"], "CustomMenuState");
        EXPECT_GT(report["states"][1]["t"].get<double>(), report["states"][0]["t"].get<double>());
        EXPECT_EQ(report["events"], (nlohmann::json{{{"name", "game_complete_load"},
                                                     {"parameters", {{"coins", 0.0}, {"level_number", 1},
                                                                     {"sublevel_id", c.levelId}}}}}));
        EXPECT_EQ(report["config"]["GameCoreAnalyticsConfig"]["send_event_game_start"], c.sendGameStart)
            << report["config"].dump();
        if (c.logged) {
            EXPECT_NE(run.err.find(c.logged), std::string::npos) << run.err;
        }
    }
}
