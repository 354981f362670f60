/*
 * Runs the real binary with different options and checks its exit code, its output streams and its
 * JSON report. The tests cover the limits on a run's length, repeated options, rejected values and
 * the hand-over of a bot plan. Runs that get past the command line use a temporary data folder, so
 * no stored player affects them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

using TestSupport::RunRagflip;

TEST(CommandLine, HeadlessReportCountsFramesAndSimulatedSeconds) {
    TestSupport::TempDir data;
    auto run = RunRagflip({"--headless", "--frames", "600", "--report", "--data-dir", data.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["frames"], 600);
    // 600 frames at 60 per second make 10 seconds; the tolerance allows for rounding in the summed
    // frame times.
    EXPECT_NEAR(report["simulated_seconds"].get<double>(), 10.0, 1e-6);
}

TEST(CommandLine, SecondsStopTheHeadlessRunAndTheLastOneGivenCounts) {
    TestSupport::TempDir data;
    // tools/play.sh passes its default first; the caller's own value wins.
    auto run = RunRagflip({"--headless", "--seconds", "60", "--seconds", "2.5", "--report", "--data-dir",
                           data.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto report = nlohmann::json::parse(run.out);
    // 2.5 s x 60 = 150 frames; had the first value counted, there would be 3600.
    EXPECT_EQ(report["frames"], 150);
}

TEST(CommandLine, BadCommandLinesExitWithTwoAndOneLine) {
    // Malformed, negative, unknown and missing values, then plans with an unknown item, no items
    // and a gap between commas.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "x"}, {"--seconds", "-1"}, {"--no-such-option"}, {"--log-level", "loud"}, {"--frames"},
        {"--bot-plan", "win,fly"}, {"--bot-plan", ""}, {"--bot-plan", "win,,menu"},
    };
    for (const auto& args : cases) {
        auto run = RunRagflip(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        // One newline means a single message, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(CommandLine, ABotPlanIsCarriedToTheGameAndImpliesAutoplay) {
    TestSupport::TempDir data;
    auto run = RunRagflip({"--headless", "--frames", "30", "--report", "--data-dir", data.Path().string(), "--bot-plan",
                           "win,revive,menu,restart"});
    // Cut short after 30 frames, the bot leaves its level unfinished: exit code 1.
    ASSERT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Autoplay: a level was left unfinished"), std::string::npos) << run.err;
    auto report = nlohmann::json::parse(run.out);
    // Array equality also checks the order of the items, not just their presence.
    EXPECT_EQ(report["bot_plan"], (nlohmann::json{"win", "revive", "menu", "restart"}));
    EXPECT_NE(run.err.find("--bot-plan: the bot plays each level to its finish and claims as planned (win, ad); "
                           "the other items are not followed yet"),
              std::string::npos)
        << run.err;
}
