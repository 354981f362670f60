#include <gtest/gtest.h>

#include "framework/analytics/RemoteConfigValues.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/WidgetData.h"
#include "game/level/TrampolineJumpCounter.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "tests/game/flow/FlowFixture.h"

namespace FlowTests {
namespace {

using Movra::GameCore::Gameplay::TrampolineJumpCounter;
using Movra::GameCore::Gameplay::Coins::LevelCoinsCounter;
using nlohmann::json;

struct ResultFlow : FlowFixture {
    // One level won: `coins` picked up, `jumps` on the finale, then the result
    // screen passed by the plain claim or the ad.
    void Win(int coins, int jumps, bool throughAd) {
        ASSERT_NO_FATAL_FAILURE(Play());
        LevelCoinsCounter::Set(coins);
        TrampolineJumpCounter::JumpCount = jumps;
        proxy->OnLevelComplete();
        ASSERT_NO_FATAL_FAILURE(PassResult(throughAd));
    }
    json Results() const {
        const json* results = report->Find("result");
        return results ? *results : json::array();
    }
};

struct WinCase {
    bool ad;
    int coins;
    int jumps;
    int64_t paid;
    int32_t multiplier;       // the widget's offer
    int32_t tableMultiplier;  // the shipped table's, for the level's index
};

// Four wins in a row through the real flow: each screen shows title, level,
// money then the board; pays the reward or reward x multiplier exactly once;
// the board only climbs; next goes back to the menu once per screen.
TEST_F(ResultFlow, EachWinPaysOnTheResultScreenAndTheReportTellsIt) {
    gameConfig->winReward = 20;
    const std::vector<WinCase> wins = {
        {false, 3, 0, 23, 2, 2},
        {true, 4, 0, 48, 2, 2},   // (20 + 4) x 2
        {true, 2, 5, 110, 5, 3},  // five jumps offer x5
        {false, 0, 5, 20, 5, 3},  // the plain claim ignores the offer
    };
    Start();
    int returns = 0;
    auto counting = proxy->OnReturnToMenuEvent().Add([&] { ++returns; });
    int32_t points = -1;
    for (size_t i = 0; i < wins.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(Win(wins[i].coins, wins[i].jumps, wins[i].ad));
        EXPECT_EQ(returns, static_cast<int>(i + 1)) << "next returns to the menu once";
        const json results = Results();
        ASSERT_EQ(results.size(), i + 1);
        const json& entry = results[i];
        EXPECT_EQ(entry["level"], i + 1);
        EXPECT_EQ(entry["widgets"], json({"ResultTitleWidget", "ResultLevelWidget", "CustomMoneyProfitWidget", "LeaderBoardWidget"}));
        EXPECT_EQ(entry["reward"], 20 + wins[i].coins);
        EXPECT_EQ(entry["multiplier"], wins[i].multiplier);
        EXPECT_EQ(entry["table_multiplier"], wins[i].tableMultiplier);
        EXPECT_EQ(entry["claim"], wins[i].ad ? "ad" : "plain");
        EXPECT_EQ(entry["paid"], wins[i].paid);
        EXPECT_EQ(entry["coins_after"].get<int64_t>() - entry["coins_before"].get<int64_t>(), wins[i].paid);
        EXPECT_LE(entry["place_after"].get<int32_t>(), entry["place_before"].get<int32_t>());
        if (points >= 0) {
            EXPECT_EQ(entry["points"].get<int32_t>(), points + wins[i].coins) << "the level's coins are the win's points";
        }
        points = entry["points"].get<int32_t>();
        if (i > 0) {
            EXPECT_EQ(entry["place_before"], results[i - 1]["place_after"]);
        }
    }
    EXPECT_DOUBLE_EQ(user->CoinsCount(), 23.0 + 48.0 + 110.0 + 20.0);
    const auto placements = Placements();
    EXPECT_EQ(std::count(placements.begin(), placements.end(), "rewarded:result_screen_multi_coins"), 2);

    // The board in the report is the stored one, the player's row at its place.
    const json* rows = report->Find("leaderboard");
    ASSERT_NE(rows, nullptr);
    auto board = core->Resolve<Game::UI::Widgets::Leaderboard::Data::LeaderBoardData>();
    ASSERT_EQ(rows->size(), board->LeaderBoardInfos().size());
    int players = 0;
    for (const auto& row : *rows)
        if (row["isPlayer"].get<bool>()) {
            ++players;
            EXPECT_EQ(row["place"], board->PlayerPlace());
            EXPECT_EQ(row["points"], points);
        }
    EXPECT_EQ(players, 1);
}

// The declined-offer index is the stored one: a record from an earlier run
// picks the table's second multiplier for the first level.
TEST_F(ResultFlow, TheStoredTryIndexCarriesAcrossARestart) {
    {
        auto earlier = app.CreateSubContainer("EarlierRun");
        auto data = Movra::Storage::DataModel<>::BindData<Movra::ResultScreen::ResultScreenData>(*earlier);
        earlier->Build(&loop);
        (void)data->Load();
        data->SetProfitMultiplierTryIndex(1);
        ASSERT_TRUE(data->Save());
    }
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    proxy->OnLevelComplete();
    ASSERT_NE(WaitWidget<Game::Meta::CustomMoneyProfitWidget>(), nullptr);
    auto money = core->Resolve<Movra::GameCore::Main::DataModel>()
                     ->LastSessionData()
                     ->GetWidgetArgs<Movra::ResultScreen::MoneyProfitData>();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Multiplier, 3) << "level 1's list [2, 3] at try index 1";
    EXPECT_EQ(core->Resolve<Movra::ResultScreen::ResultScreenData>()->ProfitMultiplierTryIndex(), 1);
}

// Remote values near the int32 limit: a two-billion reward, plain and through
// the ad, is paid to the coin exactly; past the table "each level 0" offers 1.
TEST_F(ResultFlow, ARemoteRewardNearTheInt32LimitPaysExactly) {
    Movra::Core::Analytics::RemoteConfigValues remote;
    ASSERT_TRUE(remote.LoadText(R"({"win_reward": "2000000000", "show_multiplier_each_level": "0"})"));
    remote.ApplyTo(*gameConfig);
    remote.Install();  // the multiplier table loads with the game bindings
    user->Data().CurrentLevelIndex.SetValue(6);  // past the five-level table
    Start();
    ASSERT_NO_FATAL_FAILURE(Win(3, 0, false));
    ASSERT_NO_FATAL_FAILURE(Win(3, 0, true));
    remote.Uninstall();
    const json results = Results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["paid"], int64_t{2000000003});
    EXPECT_EQ(results[1]["paid"], int64_t{4000000006});
    for (const auto& entry : results) {
        EXPECT_EQ(entry["table_multiplier"], 1);
        EXPECT_EQ(entry["coins_after"].get<int64_t>() - entry["coins_before"].get<int64_t>(), entry["paid"].get<int64_t>());
    }
    EXPECT_DOUBLE_EQ(user->CoinsCount(), 6000000009.0);
}

}  // namespace
}  // namespace FlowTests
