#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

json Sandbox(const std::string& dataDir) {
    const TestSupport::RunResult run = TestSupport::RunRagflip(
        {"--headless", "--scene", "sandbox", "--autoplay", "--seconds", "40", "--data-dir", dataDir, "--report",
         "--log-level", "warning"},
        {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const json report = json::parse(run.out, nullptr, false);
    if (report.is_discarded() || !report.contains("sandbox")) {
        ADD_FAILURE() << "no sandbox section in: " << run.out.substr(0, 400);
        return json::object();
    }
    return report["sandbox"];
}

// The autoplay script through the touch stream: what the hero did, the same
// on every run, and the equipped skin carried over to the next run.
TEST(SandboxRun, TheScriptedPlayIsReportedAlikeEachRunAndKeepsTheEquippedSkin) {
    TestSupport::TempDir first, second;
    const json a = Sandbox(first.Path().string());
    const json b = Sandbox(second.Path().string());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);

    const json& jumps = a["jumps"];
    ASSERT_EQ(jumps.size(), 7u);
    const double holds[] = {0.05, 0.25, 0.5, 1.0, 1.5, 0.5, 0.5};
    for (size_t i = 0; i < jumps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(jumps[i]["hold_s"].get<double>(), holds[i]);
        EXPECT_TRUE(jumps[i]["jumped"].get<bool>());
        for (const char* key : {"apex_m", "forward_m", "flip_deg", "landing_tilt_deg", "landed_upright", "impulses"})
            EXPECT_TRUE(jumps[i].contains(key)) << key;
    }
    // A charge past the full hold is the full hold's.
    EXPECT_NEAR(jumps[4]["apex_m"].get<double>(), jumps[3]["apex_m"].get<double>(), 0.1);
    EXPECT_NEAR(jumps[4]["flip_deg"].get<double>(), jumps[3]["flip_deg"].get<double>(), 10.0);
    EXPECT_GT(jumps[3]["apex_m"].get<double>(), jumps[0]["apex_m"].get<double>());
    // The full charge: one backflip and standing on the feet again.
    for (size_t i : {3u, 4u}) {
        EXPECT_GE(jumps[i]["flip_deg"].get<double>(), 300.0) << jumps[i];
        EXPECT_LT(jumps[i]["flip_deg"].get<double>(), 420.0) << jumps[i];
        EXPECT_GE(jumps[i]["apex_m"].get<double>(), 1.0) << jumps[i];
        EXPECT_GT(jumps[i]["forward_m"].get<double>(), 0.5) << jumps[i];
        EXPECT_TRUE(jumps[i]["landed_upright"].get<bool>()) << jumps[i];
    }
    // The plain jumps: one heavy impulse leaving, one touching down.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(jumps[i]["impulses"].get<int>(), 2) << i;
    // No jump from a release in the air; more turn with a hold in the air than without.
    EXPECT_FALSE(jumps[5]["air_jumped"].get<bool>());
    EXPECT_GT(jumps[6]["flip_deg"].get<double>(), jumps[2]["flip_deg"].get<double>() + 90.0);

    for (const json& tap : a["ui_taps"]) {
        EXPECT_FALSE(tap["crouched"].get<bool>()) << tap;
        EXPECT_FALSE(tap["charged"].get<bool>()) << tap;
        EXPECT_FALSE(tap["jumped"].get<bool>()) << tap;
    }
    ASSERT_EQ(a["push"].size(), 8u);  // one before the jumps, one after each
    for (const json& push : a["push"]) {
        EXPECT_EQ(push["fails_reported"].get<int>(), 1) << push;
        EXPECT_DOUBLE_EQ(push["kill_s"].get<double>(), 0.5) << push;
        EXPECT_TRUE(push["camera_released"].get<bool>()) << push;
    }
    // Two skins equipped by the button, each spawned at the start point; then one hero per push.
    const json& spawns = a["spawns"];
    ASSERT_GE(spawns.size(), 3u);
    EXPECT_EQ(spawns[0]["skin"], "classic");
    EXPECT_EQ(spawns[1]["skin"], "ninja");
    EXPECT_EQ(spawns[2]["skin"], "robot");
    EXPECT_EQ(spawns.size(), 3u + 7u);  // the run ends before the last push's new hero
    EXPECT_EQ(spawns[0]["position"], json::array({0.0, 0.0, 0.0}));

    const json again = Sandbox(first.Path().string());
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again["spawns"][0]["skin"], "robot");
}

}  // namespace
