#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// The lab's prepared win, played twice on one data folder: the ad claim pays
// the reward times the multiplier, the balance moves by exactly that, the
// widgets show queue by queue, and the board moves the player up from 4th to
// 2nd, keeping one player row at the stored place.
TEST(ResultLab, TheAdClaimPaysTheMultipliedRewardAndTheBoardMovesThePlayerUp) {
    TestSupport::TempDir dir;
    double coinsBefore = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto lab = TestSupport::RunRagflip(
            {"--headless", "--seconds", "6", "--report", "--scene", "result-lab", "--data-dir", dir / "data"});
        ASSERT_EQ(lab.exitCode, 0) << lab.err;
        EXPECT_EQ(lab.err.find("[error]"), std::string::npos) << lab.err;
        const json report = json::parse(lab.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << lab.out;
        ASSERT_TRUE(report["result"].is_array() && report["result"].size() == 1u) << lab.out;
        const json& entry = report["result"][0];
        EXPECT_EQ(entry["level"], 3);
        EXPECT_EQ(entry["widgets"], (json{"ResultTitleWidget", "ResultLevelWidget", "CustomMoneyProfitWidget", "LeaderBoardWidget"}));
        EXPECT_EQ(entry["claim"], "ad");
        EXPECT_EQ(entry["multiplier"], 2);
        EXPECT_GT(entry["reward"].get<int64_t>(), 12) << "the win reward plus the level's 12 coins";
        EXPECT_EQ(entry["paid"], entry["reward"].get<int64_t>() * entry["multiplier"].get<int64_t>());
        EXPECT_EQ(entry["coins_after"].get<int64_t>() - entry["coins_before"].get<int64_t>(), entry["paid"].get<int64_t>());
        EXPECT_EQ(entry["coins_before"].get<double>(), coinsBefore) << "the balance carries over between runs";
        coinsBefore = entry["coins_after"].get<double>();
        EXPECT_EQ(entry["place_before"], 4);
        EXPECT_EQ(entry["place_after"], 2);

        const json& rows = report["leaderboard"];
        ASSERT_EQ(rows.size(), 5u) << report.dump();
        int players = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["place"], 5 - static_cast<int>(i)) << "places consecutive, the highest score first at 1";
            if (i > 0) {
                EXPECT_GE(rows[i]["points"].get<int>(), rows[i - 1]["points"].get<int>());
            }
            if (rows[i]["isPlayer"].get<bool>()) {
                ++players;
                EXPECT_EQ(rows[i]["place"], entry["place_after"]);
                EXPECT_EQ(rows[i]["points"], entry["points"]);
            }
        }
        EXPECT_EQ(players, 1);
        ASSERT_TRUE(report["ads"].is_array());
        EXPECT_EQ(report["ads"].back()["placement"], "result_screen_multi_coins");
    }
}

}  // namespace
