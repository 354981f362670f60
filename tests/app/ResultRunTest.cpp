#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

json LastJsonLine(const std::string& out) {
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return json();
    const size_t start = out.rfind('\n', end);
    return json::parse(out.substr(start == std::string::npos ? 0 : start + 1, end + 1), nullptr, false);
}

json RunBot(const TestSupport::TempDir& data, const std::string& seconds, const std::string& plan) {
    const auto run = TestSupport::RunRagflip(
        {"--headless", "--seconds", seconds, "--data-dir", data.Path().string(), "--bot-plan", plan, "--report"},
        {"SDL_AUDIODRIVER=dummy"});
    const json report = LastJsonLine(run.out);
    EXPECT_TRUE(report.is_object()) << run.err;
    return report.is_object() ? report : json::object();
}

std::string Stored(const TestSupport::TempDir& data, const char* key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((data.Path() / "settings.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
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
    const json stored = json::parse(Stored(data, "Game.UI.Widgets.Leaderboard.Data.LeaderBoardData"), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(first["leaderboard"], stored["LeaderBoardInfos"]);
    EXPECT_EQ(stored["PlayerPlace"], results.back()["place_after"]);
    EXPECT_FALSE(Stored(data, "Movra.ResultScreen.ResultScreenData").empty());

    const json second = RunBot(data, "150", "ad");  // from the stored level, the third
    ASSERT_TRUE(second.contains("result")) << second.dump();
    EXPECT_EQ(second["result"][0]["place_before"], stored["PlayerPlace"]);
    EXPECT_EQ(second["result"][0]["coins_before"], results.back()["coins_after"]);
    EXPECT_EQ(second["result"][0]["claim"], "ad");
}

}  // namespace
