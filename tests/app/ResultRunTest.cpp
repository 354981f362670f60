#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/StoredValue.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

json RunBot(const TestSupport::TempDir& data, const std::string& seconds, const std::string& plan) {
    const auto run = TestSupport::RunRagflip(
        {"--headless", "--seconds", seconds, "--data-dir", data.Path().string(), "--bot-plan", plan, "--report"},
        {"SDL_AUDIODRIVER=dummy"});
    const json report = TestSupport::ReportOf(run.out);
    EXPECT_TRUE(report.is_object()) << run.err;
    return report.is_object() ? report : json::object();
}


// The bot wins by touches and passes each result screen as planned: "win"
// claims plainly, "ad" through the rewarded ad, then the board's next. Each
// screen is paid exactly once, the board only climbs, and a second run on the
// same data goes on from the stored board.
TEST(ResultRun, TheBotClaimsAsPlannedAndTheBoardCarriesOver) {
    TestSupport::TempDir data;
    const json first = RunBot(data, "140", "win,ad");
    ASSERT_TRUE(first.contains("result")) << first.dump();
    const json& results = first["result"];
    ASSERT_GE(results.size(), 2u) << results.dump();
    const char* claims[] = {"plain", "ad"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(results[i].dump());
        const json& e = results[i];
        EXPECT_EQ(e["claim"], claims[i]);
        const int64_t reward = e["reward"];
        EXPECT_EQ(e["paid"].get<int64_t>(), i == 0 ? reward : reward * e["multiplier"].get<int64_t>());
        EXPECT_EQ(e["coins_after"].get<int64_t>() - e["coins_before"].get<int64_t>(), e["paid"].get<int64_t>());
        EXPECT_LE(e["place_after"].get<int>(), e["place_before"].get<int>());
        EXPECT_EQ(e["widgets"], json({"ResultTitleWidget", "ResultLevelWidget", "CustomMoneyProfitWidget", "LeaderBoardWidget"}));
    }
    EXPECT_EQ(results[1]["coins_before"], results[0]["coins_after"]);

    // The report's board is the stored record's.
    const json stored = json::parse(TestSupport::StoredValue(data.Path() / "settings.db", "Game.UI.Widgets.Leaderboard.Data.LeaderBoardData"), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(first["leaderboard"], stored["LeaderBoardInfos"]);
    EXPECT_EQ(stored["PlayerPlace"], results.back()["place_after"]);
    EXPECT_FALSE(TestSupport::StoredValue(data.Path() / "settings.db", "Movra.ResultScreen.ResultScreenData").empty());

    const json second = RunBot(data, "150", "ad");  // from the stored level, the third
    ASSERT_TRUE(second.contains("result")) << second.dump();
    EXPECT_EQ(second["result"][0]["place_before"], stored["PlayerPlace"]);
    EXPECT_EQ(second["result"][0]["coins_before"], results.back()["coins_after"]);
    EXPECT_EQ(second["result"][0]["claim"], "ad");
}

}  // namespace
