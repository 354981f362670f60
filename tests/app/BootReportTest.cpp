#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

// The last line of standard output that parses as a JSON object.
nlohmann::json ReportOf(const std::string& out) {
    size_t end = out.size();
    while (end > 0) {
        size_t start = out.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        auto line = out.substr(start, end - start);
        auto doc = nlohmann::json::parse(line, nullptr, false);
        if (doc.is_object()) return doc;
        if (start == 0) break;
        end = start - 1;
    }
    return {};
}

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
    EXPECT_EQ(report["modules"], (nlohmann::json{"RateUsModule"})) << report.dump();
    EXPECT_EQ(report["boot_completed"], true);
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}
