#include <gtest/gtest.h>

#include "framework/ui/CustomGameCoinsPanel.h"
#include "tests/game/flow/FlowFixture.h"

namespace FlowTests {
namespace {

using Game::UI::Panels::Defeat::DefeatPanel;
using Game::UI::Panels::Fold::FoldPanel;
using Game::UI::Panels::Game::GamePanel;
using Game::UI::Panels::Menu::CustomMenuPanel;
using Movra::ResultScreen::ResultPanel;
using Game::Meta::CustomMoneyProfitWidget;
using Game::UI::Widgets::Leaderboard::LeaderBoardWidget;
using Strings = std::vector<std::string>;

struct LevelFlow : FlowFixture {};

// Win, claim, the board's next, back to the menu: the states in order, what the user record
// and the win counter keep, what was sent and asked for, and the menu told
// that a level was just won.
TEST_F(LevelFlow, AWinPaysOnTheResultPanelAndReturnsToTheMenuWithTheNextLevel) {
    gameConfig->winReward = 20;
    Start();
    ASSERT_TRUE(In("menu"));
    EXPECT_EQ(Engine::Time::targetFrameRate, 30);
    ASSERT_NO_FATAL_FAILURE(Play());
    EXPECT_TRUE(Shown<GamePanel>() != nullptr || WaitShown<GamePanel>());
    CustomLevelView* played = View();
    Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::Set(3);  // collected on the way
    auto* counter = WaitShown<UI::Panels::CustomGameCoinsPanel>();
    ASSERT_NE(counter, nullptr) << "the in-level coin counter shows with the game panel";
    EXPECT_EQ(counter->ShowedCoins(), 3.0);

    proxy->OnLevelComplete();  // as the level view does at the finish
    auto* result = WaitShown<ResultPanel>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(State(), "level_complete");
    EXPECT_EQ(Shown<GamePanel>(), nullptr);
    auto* money = WaitWidget<CustomMoneyProfitWidget>();
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Reward(), 23);
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 1);
    EXPECT_EQ(additional->Data().UserWinCount, 1);
    EXPECT_TRUE(core->Resolve<Movra::GameCore::Main::DataModel>()->LastSessionData()->IsWin);

    money->OnClaim();
    money->OnClaim();  // a second tap pays nothing more
    auto* board = WaitWidget<LeaderBoardWidget>();
    ASSERT_NE(board, nullptr);
    EXPECT_DOUBLE_EQ(user->CoinsCount(), 23.0);
    board->OnNext();
    ASSERT_TRUE(In("menu"));
    EXPECT_DOUBLE_EQ(user->CoinsCount(), 23.0);
    auto* menu = WaitShown<CustomMenuPanel>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Data()->LevelCompleted);
    ASSERT_TRUE(Until([&] { return View() && View() != played; }));  // the next level is built behind the menu
    EXPECT_EQ(loader->CurrentLevelId().value_or(""), "CourseB");

    EXPECT_EQ(states, (Strings{"CustomLoadingState", "CustomMenuState", "CustomLevelStartState",
                               "CustomSubLevelStartState", "CustomLevelCompleteState", "CustomMenuState"}));
    // The panel is built after the state's entry: its offer follows the level's event.
    EXPECT_EQ(analytics->EventNames(), (Strings{"game_complete_load", "game_start_level", "game_complete_level",
                                                "offer_show_popup", "offer_skip_popup"}));
    const auto& complete = analytics->Events()[2].parameters;
    EXPECT_EQ(std::get<int32_t>(complete.at("attempts_count")), 1);
    EXPECT_EQ(std::get<int32_t>(complete.at("coins_earned")), 20);
    EXPECT_EQ(Placements(), (Strings{"interstitial:after_result_screen"}));
}

// Fail, revive by the rewarded video, play on in the same level, then a
// fail that gives up: the red fold, the menu, the level rebuilt.
TEST_F(LevelFlow, AFailRevivesInPlaceByTheVideoAndASecondGivesUpToTheMenu) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    CustomLevelView* played = View();
    proxy->OnLevelFail();
    auto* defeat = WaitShown<DefeatPanel>();
    ASSERT_NE(defeat, nullptr);
    EXPECT_EQ(State(), "level_fail");
    EXPECT_EQ(View(), played) << "the failed level stays";

    defeat->OnRevive();
    EXPECT_EQ(Engine::Time::timeScale, 0.0f) << "the level freezes while the video is asked for";
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing(); }));
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    EXPECT_EQ(View(), played) << "a revive does not reload the level";
    EXPECT_EQ(user->Data().AttemptsCount, 2);

    proxy->OnLevelFail();
    defeat = WaitShown<DefeatPanel>();
    ASSERT_NE(defeat, nullptr);
    defeat->OnNext();
    defeat->OnNext();  // one way out
    ASSERT_TRUE(In("menu"));
    ASSERT_TRUE(Until([&] { return View() && View() != played; })) << "the menu rebuilds the level";
    EXPECT_TRUE(Until([&] { return ui->TryGetPanel<FoldPanel>() == nullptr; })) << "the fold went";

    EXPECT_EQ(states, (Strings{"CustomLoadingState", "CustomMenuState", "CustomLevelStartState",
                               "CustomSubLevelStartState", "CustomLevelFailState", "ReviveState",
                               "CustomSubLevelStartState", "CustomLevelFailState", "CustomMenuState"}));
    EXPECT_EQ(Placements(), (Strings{"rewarded:revive_level", "interstitial:after_fail_level", "interstitial:after_fail_level"}));
    Strings sent = analytics->EventNames();
    EXPECT_EQ(sent, (Strings{"game_complete_load", "game_start_level", "game_fail_level", "offer_show_popup",
                             "offer_accept_popup", "game_fail_level", "offer_show_popup", "offer_skip_popup"}));
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 0);
}

// The events that arrive where the flow cannot use them.
TEST_F(LevelFlow, LateAndDoubleEventsChangeNothing) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());

    // A double finish in one frame: one completion, the second logged.
    proxy->OnLevelComplete();
    proxy->OnLevelComplete();
    proxy->OnLevelFail();
    ASSERT_TRUE(In("level_complete"));
    EXPECT_EQ(machine->GetInteger("sublevels"), 0);
    EXPECT_EQ(user->Data().CurrentSubLevel.Value(), 0) << "one sub-level counted, then reset by the win";
    EXPECT_EQ(Warnings("The level reported a completion after this play had ended"), 1);
    EXPECT_EQ(Warnings("The level reported a fail after this play had ended"), 1);
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 1);

    // A fail on the result screen changes nothing.
    proxy->OnLevelFail();
    for (int i = 0; i < 30; ++i) loop.RunFrame();
    EXPECT_EQ(State(), "level_complete");
}

// A trigger set where it leads nowhere is cleared at the next evaluation: a
// stale "OnNext" from play must not skip the result screen later.
TEST_F(LevelFlow, ATriggerThatLeadsNowhereIsNotKeptForALaterState) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    machine->SetTrigger("OnNext");  // no transition from play takes it
    loop.RunFrame();
    EXPECT_FALSE(machine->GetBool("OnNext"));
    proxy->OnLevelComplete();
    ASSERT_TRUE(In("level_complete"));
    for (int i = 0; i < 10; ++i) loop.RunFrame();
    EXPECT_EQ(State(), "level_complete");
}

TEST_F(LevelFlow, AFailDuringTheReviveIsDroppedWithAWarning) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    // The revived hero lost at once, as a hero revived over a gap would be.
    (void)proxy->StateEnterSubscribers.Subscribe<Movra::GameCore::Gameplay::States::ReviveState>(
        [this](Movra::GameCore::Gameplay::States::BaseGameState&) { proxy->OnLevelFail(); });
    proxy->OnLevelFail();
    auto* defeat = WaitShown<DefeatPanel>();
    ASSERT_NE(defeat, nullptr);
    defeat->OnRevive();
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing(); }));
    for (int i = 0; i < 10; ++i) loop.RunFrame();
    EXPECT_EQ(State(), "sublevel");
    EXPECT_EQ(Warnings("A level fail during the revive is dropped"), 1);
}

// A restart during play covers the screen; the level completes before the
// cover is done: the completion wins, the late cover only uncovers.
TEST_F(LevelFlow, AFoldThatEndsAfterItsStateWasLeftOnlyUncovers) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    auto* game = WaitShown<GamePanel>();
    ASSERT_NE(game, nullptr);
    game->OnRestart();
    EXPECT_EQ(Placements(), (Strings{"interstitial:after_restart_level"}));
    proxy->OnLevelComplete();
    ASSERT_TRUE(In("level_complete"));
    CustomLevelView* won = View();
    ASSERT_TRUE(Until([&] { return ui->TryGetPanel<FoldPanel>() == nullptr && ui->CommandsInProgress() == 0; }));
    for (int i = 0; i < 10; ++i) loop.RunFrame();
    EXPECT_EQ(State(), "level_complete");
    EXPECT_NE(WaitShown<ResultPanel>(), nullptr);
    EXPECT_EQ(View(), won) << "the late cover hid no level";

    // A restart with nothing in its way goes to the menu with the same level.
    ASSERT_NO_FATAL_FAILURE(PassResult(false));
    ASSERT_NO_FATAL_FAILURE(Play());
    const int index = user->Data().CurrentLevelIndex.Value();
    WaitShown<GamePanel>()->OnRestart();
    ASSERT_TRUE(In("menu"));
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), index);
    EXPECT_EQ(Placements().back(), "interstitial:after_restart_level");
}

// Start pressed before the level has loaded: play starts on the level once it is there.
TEST_F(LevelFlow, AStartBeforeTheLevelHasLoadedPlaysItOnceItArrives) {
    config->LevelPreLoads = false;
    Start();
    ASSERT_TRUE(In("menu"));
    proxy->OnStateComplete();
    ASSERT_TRUE(In("sublevel"));
    ASSERT_TRUE(Until([&] { return Playing(); }));
    EXPECT_EQ(loader->CurrentLevelId().value_or(""), "CourseA");
    EXPECT_EQ(View()->GetGameObject()->Name(), "CourseA");
}

// A level of two sub-levels: the second is shown and played, then the level is won.
TEST_F(LevelFlow, TheSecondSubLevelIsShownAndPlayed) {
    levels->Levels = {Entry("double", {"CourseA", "CourseB"})};
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    EXPECT_EQ(machine->GetInteger("sublevels"), 2);
    CustomLevelView* first = View();
    proxy->OnLevelComplete();
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing() && View() != first; }));
    EXPECT_EQ(loader->CurrentLevelId().value_or(""), "CourseB");
    EXPECT_EQ(user->Data().CurrentSubLevel.Value(), 1);
    proxy->OnLevelComplete();
    ASSERT_TRUE(In("level_complete"));
    EXPECT_EQ(states, (Strings{"CustomLoadingState", "CustomMenuState", "CustomLevelStartState",
                               "CustomSubLevelStartState", "SubLevelCompleteState", "CustomSubLevelStartState",
                               "CustomLevelCompleteState"}));
}

// Through the real course: the stand-in hero falls off into the death zone, then reaches the finish.
TEST_F(LevelFlow, TheCourseItselfFailsAndCompletesTheLevel) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    Engine::Rigidbody* body = skins->Hero()->Body();
    body->GetGameObject()->GetTransform()->SetPosition({3.5f, 1.0f, 3.0f});  // beside the platforms
    ASSERT_TRUE(In("level_fail"));
    WaitShown<DefeatPanel>()->OnRevive();
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing(); }));
    skins->Hero()->Body()->GetGameObject()->GetTransform()->SetPosition({0.0f, 0.3f, 6.5f});  // standing in the finish
    ASSERT_TRUE(In("level_complete"));
}

// The defeat count-down: runs out to the menu after its seconds of unpaused
// time, and the revive request holds it.
TEST_F(LevelFlow, TheDefeatCountDownLapsesToTheMenu) {
    config->m_retryTimerSeconds = 2.0f;
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    proxy->OnLevelFail();
    auto* defeat = WaitShown<DefeatPanel>();
    ASSERT_NE(defeat, nullptr);
    auto* timer = defeat->timerWidget.Get();
    ASSERT_NE(timer, nullptr);
    const double shownAt = Engine::Time::time;
    defeat->timerWidget->PauseTimer();
    for (int i = 0; i < 60; ++i) loop.RunFrame();
    EXPECT_EQ(State(), "level_fail") << "a paused count-down keeps its time";
    const float held = timer->Remaining();
    defeat->timerWidget->ReviveTimer();
    ASSERT_TRUE(In("menu"));
    EXPECT_NEAR(Engine::Time::time - shownAt, 1.0 + held, 0.6);  // the pause, then what remained, then the fold
    EXPECT_EQ(analytics->EventNames().back(), "offer_skip_popup");
}

// The framework's own states on their graph, without a result screen: a win
// goes straight back to the menu; a fail with an automatic restart left
// plays the level again without a fail event, the next fail sends it.
TEST_F(LevelFlow, TheFrameworkStatesWithoutAResultScreen) {
    controllerPath = "assets/controllers/framework_flow.json";
    config->ShowResultScreen = false;
    config->Restarts = 1;
    Start();
    ASSERT_TRUE(In("menu"));
    EXPECT_EQ(Shown<CustomMenuPanel>(), nullptr) << "the framework menu has no panel of the game's";
    proxy->OnStateComplete();
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && View() != nullptr; }));
    EXPECT_EQ(machine->GetInteger("restarts"), 1);
    proxy->OnLevelComplete();
    ASSERT_TRUE(In("menu"));
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 1);

    proxy->OnStateComplete();
    ASSERT_TRUE(In("sublevel"));
    proxy->OnLevelFail();
    ASSERT_TRUE(In("level_fail"));
    auto session = core->Resolve<Movra::GameCore::Main::DataModel>()->LastSessionData();
    EXPECT_EQ(session->RestartsCount, 1);
    EXPECT_FALSE(session->IsWin);
    EXPECT_EQ(machine->GetInteger("restarts"), 0);
    proxy->OnLevelRestart();
    ASSERT_TRUE(In("sublevel"));
    EXPECT_EQ(user->Data().AttemptsCount, 2) << "the restart counts the attempt";
    EXPECT_EQ(machine->GetInteger("restarts"), 0) << "the restart used up is not given back";
    proxy->OnLevelFail();
    ASSERT_TRUE(In("level_fail"));
    proxy->OnReturnToMenu();
    ASSERT_TRUE(In("menu"));

    EXPECT_EQ(states, (Strings{"LoadingState", "MenuState", "LevelStartState", "SubLevelStartState",
                               "LevelCompleteState", "MenuState", "LevelStartState", "SubLevelStartState",
                               "LevelFailState", "SubLevelStartState", "LevelFailState",
                               "MenuState"}));
    EXPECT_EQ(analytics->EventNames(), (Strings{"game_complete_load", "game_start_level", "game_complete_level",
                                                "game_start_level", "game_fail_level"}));
    EXPECT_EQ(Placements(), Strings{}) << "the framework states ask for no advertisement";
}


// A video given up or failed grants nothing: the count-down goes on from
// where it stood, the game runs again; and a second tap while one is asked
// for asks for nothing.
TEST_F(LevelFlow, AClosedOrFailedReviveVideoResumesTheCountDown) {
    using Outcome = Movra::Ads::AdsStandIn::Outcome;
    config->m_retryTimerSeconds = 30.0f;
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    proxy->OnLevelFail();
    auto* defeat = WaitShown<DefeatPanel>();
    ASSERT_NE(defeat, nullptr);
    for (Outcome outcome : {Outcome::Closed, Outcome::Error}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        ads->SetOutcome(outcome);
        for (int i = 0; i < 10; ++i) loop.RunFrame();
        const float before = defeat->timerWidget->Remaining();
        const size_t asked = ads->Requests().size();
        defeat->OnRevive();
        if (ads->IsRewardedInProgress()) {  // a video that plays before it is given up
            EXPECT_EQ(Engine::Time::timeScale, 0.0f) << "the level freezes while it plays";
            defeat->OnRevive();
        }
        EXPECT_EQ(ads->Requests().size(), asked + 1);
        ASSERT_TRUE(Until([&] { return !ads->IsRewardedInProgress(); }));
        EXPECT_EQ(Engine::Time::timeScale, 1.0f);
        EXPECT_NEAR(defeat->timerWidget->Remaining(), before, 1e-4) << "the count-down held during the request";
        for (int i = 0; i < 10; ++i) loop.RunFrame();
        EXPECT_LT(defeat->timerWidget->Remaining(), before - 0.1f) << "and runs again after it";
        EXPECT_EQ(State(), "level_fail");
    }
}

// The in-level restart is dead once the level has failed; a second fold-in
// while the fold shows is ignored and its action never runs.
TEST_F(LevelFlow, ARestartAfterTheFailAndASecondFoldInDoNothing) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    auto* game = WaitShown<GamePanel>();
    ASSERT_NE(game, nullptr);
    int restarts = 0;
    Engine::Connection counting = proxy->OnLevelRestartEvent().Add([&] { ++restarts; });
    proxy->OnLevelFail();
    game->OnRestart();
    EXPECT_EQ(restarts, 0);

    auto fold = core->Resolve<Game::UI::Panels::Fold::FoldPanelController>();
    int first = 0, second = 0;
    fold->FoldIn(Game::UI::Panels::Fold::FoldPanelMaterial::Blue, [&] { ++first; });
    fold->FoldIn(Game::UI::Panels::Fold::FoldPanelMaterial::Red, [&] { ++second; });
    ASSERT_TRUE(Until([&] { return first == 1; }));
    for (int i = 0; i < 60; ++i) loop.RunFrame();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(ui->TryGetPanel<FoldPanel>()->Progress(), 1.0f) << "covered until folded out";
    bool out = false;
    fold->FoldOut([&] { out = true; });
    ASSERT_TRUE(Until([&] { return out && ui->TryGetPanel<FoldPanel>() == nullptr; }));
    EXPECT_FALSE(fold->IsFolding());
}

// A replay of the won level (the result screen's replay raises a restart):
// the index goes back, the attempt counts as the first, and the level, hidden
// when the result closed, is shown again and played.
TEST_F(LevelFlow, AReplayAfterAWinPlaysTheSameLevelAgainAsItsFirstAttempt) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Play());
    proxy->OnLevelComplete();
    ASSERT_NE(WaitShown<ResultPanel>(), nullptr);
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 1);
    proxy->OnLevelRestart();
    ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing(); }));
    EXPECT_EQ(user->Data().CurrentLevelIndex.Value(), 0);
    EXPECT_EQ(user->Data().CurrentLevelNumber, 1);
    EXPECT_EQ(user->Data().AttemptsCount, 1);
    EXPECT_EQ(loader->CurrentLevelId().value_or(""), "CourseA");
    EXPECT_EQ(Shown<ResultPanel>(), nullptr);
}

}  // namespace
}  // namespace FlowTests
