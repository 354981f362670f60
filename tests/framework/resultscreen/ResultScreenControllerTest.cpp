/*
 * Runs a ResultScreenController over fake panel assets and checks which panel an outcome brings
 * up, what moves its sequence on and when the return to the menu is raised. The fixture binds a
 * config and a state manager in a sub-container and injects the controller from it. A test fills
 * the config's items, calls Show, lets frames pass through Panels or HidePanel, then reads the
 * registered panels and the returnsToMenu counter. The last test leaves the controller aside and
 * drives the coin counter's announcer through the container's signals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultScreenController.h"
#include "framework/resultscreen/UiCoinsAwaiterAnnouncer.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/PanelRegistry.h"
#include "tests/framework/ui/UiFixture.h"

namespace {

namespace RS = Movra::ResultScreen;
using Movra::GameCore::Gameplay::SessionArgs;
using Movra::GameCore::Gameplay::StateManagerProxy;
using Movra::GameCore::Main::ResultScreenItem;
using Movra::GameCore::Main::ResultScreenType;

// The result screen's panels under the ids the fake assets know.
const Movra::UI::PanelGuidMap kPanels = {{"Movra.ResultScreen.ResultPanel", "result"},
                                         {"Movra.ResultScreen.LosePanel", "lose"},
                                         {"Movra.ResultScreen.RestartPanel", "restart"},
                                         {"UI.Panels.CustomCoinsPanel", "coins"}};
// The comma expression makes the registration run while this file's globals are initialised,
// before a fixture exists. It takes the address of kPanels, so it must stay below that map:
// globals in one file are initialised from top to bottom.
const bool kRegistered = (Movra::UI::UIPanelsGuidProviders::Register("ResultScreenControllerTest", &kPanels), true);

// Builds one sequence entry. By default it applies to wins and losses alike, and only a UiPanel
// entry gets a panel reference, whose address is the "extra" id that the fixture adds.
ResultScreenItem Item(ResultScreenType type, bool onWin = true, bool onDefeat = true, std::string name = {}) {
    ResultScreenItem item;
    item.m_resultType = type;
    item.m_onWin = onWin;
    item.m_onDefeat = onDefeat;
    item.m_moduleName = std::move(name);
    if (type == ResultScreenType::UiPanel) item.m_panelReference.key = {Engine::AssetKey::By::Address, "extra"};
    return item;
}

// Member order matters here: the services reference binds to what servicesOwner holds, so the
// owner has to be declared, and therefore initialised, first.
struct ControllerTest : UiTest::UiFixture {
    std::unique_ptr<Engine::DI::Container> servicesOwner = container.CreateSubContainer("GameCore");
    Engine::DI::Container& services = *servicesOwner;
    std::shared_ptr<Movra::GameCore::Main::GameCoreConfig> config = std::make_shared<Movra::GameCore::Main::GameCoreConfig>();
    std::shared_ptr<StateManagerProxy> states;
    std::shared_ptr<RS::ResultScreenController> controller = std::make_shared<RS::ResultScreenController>();
    Engine::Connection menuWatch;
    int returnsToMenu = 0;
    Engine::LogCapture log;

    ControllerTest() {
        (void)kRegistered;
        // The controller's config is this same shared instance, so a test can change its fields
        // after construction and the next Show works with them.
        services.Bind<Movra::GameCore::Main::GameCoreConfig>().FromInstance(config);
        services.BindInterfacesAndSelfTo<StateManagerProxy, Movra::GameCore::Gameplay::ILevelResult,
                                         Movra::GameCore::Gameplay::ILevelExit>()
            .AsSingle();
        services.Build(&loop);
        manager->Setup(container, assets);  // reads the registry with the result screen's panels
        states = services.Resolve<StateManagerProxy>();
        menuWatch = states->OnReturnToMenuEvent().Add([this] { ++returnsToMenu; });
        // The controller is made by hand rather than by the container, so it is injected
        // explicitly, after Build has made the services ready.
        controller->Inject(services);
        // The first three ids get recipes below that build the real panel components, which a
        // typed lookup such as TryGetPanel<LosePanel> depends on. "extra" gets no such recipe and
        // stands for an arbitrary panel.
        for (const char* id : {"result", "lose", "restart", "extra"}) AddPanel(id);
        UiTest::FakePanelAssets::Recipe result;
        result.build = [](Engine::GameObject* root) { return root->AddComponent<RS::ResultPanel>(); };
        assets->Add("result", result);
        UiTest::FakePanelAssets::Recipe lose;
        lose.build = [](Engine::GameObject* root) { return root->AddComponent<RS::LosePanel>(); };
        assets->Add("lose", lose);
        UiTest::FakePanelAssets::Recipe restart;
        restart.build = [](Engine::GameObject* root) { return root->AddComponent<RS::RestartPanel>(); };
        assets->Add("restart", restart);
    }

    // Gives each show its own SessionArgs, so nothing written during one show reaches the next. It
    // runs no frames: what a test checks straight after it happened inside the controller's Show
    // call.
    void Show(bool win, int restarts = 0) {
        auto args = std::make_shared<SessionArgs>();
        args->IsWin = win;
        args->RestartsCount = restarts;
        controller->Show(services, args);
    }
    // The ids of the registered panels once the frames have run.
    std::vector<std::string> Panels() {
        Frames(3);
        std::vector<std::string> out;
        for (const auto& [id, panel] : manager->RegisteredPanels()) out.push_back(id);
        return out;
    }
    // Hides the panel as if it had closed itself, then runs frames so that the controller can
    // react before the next check.
    void HidePanel(const std::string& id) {
        manager->HidePanel(id);
        Frames(3);
    }
};

TEST_F(ControllerTest, TheOutcomePicksTheScreen) {
    struct Case {
        const char* name;
        bool win;
        int restarts;
        bool losePanelOnLose;
        const char* panel;
    };
    // On a loss the restarts are looked at before the switch: with 2 restarts and the switch off
    // the restart panel still comes up. The switch matters once no restarts are left, where
    // turning it off falls back to the result panel.
    const Case cases[] = {
        {"win", true, 0, true, "result"},
        {"loss, no restarts left", false, 0, true, "lose"},
        {"loss with restarts", false, 1, true, "restart"},
        {"loss, lose panel switched off", false, 0, false, "result"},
        {"loss with restarts, switch off", false, 2, false, "restart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->m_resultScreenItems = {Item(ResultScreenType::Result)};
        config->m_showLosePanelOnLose = c.losePanelOnLose;
        // Cleared for each row, because the fixture and its counter live through the whole loop.
        returnsToMenu = 0;
        Show(c.win, c.restarts);
        EXPECT_EQ(Panels(), std::vector<std::string>{c.panel});
        HidePanel(c.panel);
        if (std::string(c.panel) == "result") {
            EXPECT_EQ(returnsToMenu, 1) << "the sequence is done";
            EXPECT_FALSE(controller->IsShowing());
        } else {
            // After the lose or restart panel the row ends the show itself, so the next row does
            // not start inside an unfinished one.
            controller->Hide();
        }
    }
}

TEST_F(ControllerTest, ItemsNotMeantForTheOutcomeAndModulesThatCannotShowAreSkipped) {
    // Shown for a loss, so the first entry is dropped by its onDefeat of false, the second by its
    // type, and the third reaches the module step and finds nothing to show it.
    config->m_resultScreenItems = {Item(ResultScreenType::Result, true, false), Item(ResultScreenType::Undefined),
                                   Item(ResultScreenType::Module, true, true, "Shop")};
    Show(false);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Not show  [ResultScreenItem m_resultType=Result]"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "ShowNextScreen [ResultScreenItem m_resultType=Module m_moduleName=Shop]"));
    // Checked before a frame has run, so the whole queue was walked inside Show. Panels() then
    // runs frames to prove that nothing appears late.
    EXPECT_EQ(returnsToMenu, 1) << "no module controller here: the module is skipped and the queue ends";
    EXPECT_TRUE(Panels().empty());
}

TEST_F(ControllerTest, AnEmptySequenceReturnsToTheMenuAtOnce) {
    config->m_resultScreenItems = {};
    Show(true);
    EXPECT_EQ(returnsToMenu, 1);
    // The list has an entry this time, but a win filters it out, which must end like an empty
    // list. The counter is not reset, hence 2 below.
    config->m_resultScreenItems = {Item(ResultScreenType::Result, false, true)};  // losses only
    Show(true);
    EXPECT_EQ(returnsToMenu, 2);
}

TEST_F(ControllerTest, APanelItemWaitsForItsPanelToHide) {
    config->m_resultScreenItems = {Item(ResultScreenType::UiPanel), Item(ResultScreenType::Result)};
    Show(true);
    // Just one panel is registered although two entries are queued: the result entry must not
    // start while "extra" is up.
    EXPECT_EQ(Panels(), std::vector<std::string>{"extra"});
    HidePanel("extra");
    EXPECT_EQ(Panels(), std::vector<std::string>{"result"});
    HidePanel("result");
    EXPECT_EQ(returnsToMenu, 1);
}

TEST_F(ControllerTest, TheLosePanelsNoThanksShowsTheResultPanel) {
    config->m_resultScreenItems = {Item(ResultScreenType::Result)};
    // Relies on the config's default for m_showLosePanelOnLose, which this test leaves alone.
    Show(false);
    ASSERT_EQ(Panels(), std::vector<std::string>{"lose"});
    auto* lose = manager->TryGetPanel<RS::LosePanel>();
    ASSERT_NE(lose, nullptr);
    // Calls the panel's handler directly in place of a button press. The result entry is still
    // owed at this point, so the sequence goes on to the result panel.
    lose->OnReturnToMenu();
    EXPECT_EQ(Panels(), std::vector<std::string>{"result"});
}

TEST_F(ControllerTest, ARestartOrASecondShowEndsTheShow) {
    config->m_resultScreenItems = {Item(ResultScreenType::Result)};
    Show(true);
    Show(true);  // during the first: the first ends before
    ASSERT_EQ(Panels(), std::vector<std::string>{"result"});
    HidePanel("result");
    EXPECT_EQ(returnsToMenu, 1) << "one show's subscriptions, not two";

    Show(true);
    ASSERT_EQ(Panels(), std::vector<std::string>{"result"});
    // The show ends within this call, while the panel needs the frames run by Panels() to go. The
    // counter still holds the 1 from the first half.
    states->OnLevelRestart();
    EXPECT_FALSE(controller->IsShowing());
    EXPECT_TRUE(Panels().empty()) << "the show's end hides its result panel";
    EXPECT_EQ(returnsToMenu, 1) << "a restart is not a return to the menu";
}

TEST_F(ControllerTest, TheCoinCounterAnnouncerFiresTheCoinsAwaiterSignalWhileTheCounterShows) {
    UiTest::FakePanelAssets::Recipe coins;
    coins.build = [](Engine::GameObject* root) { return root->AddComponent<::UI::Panels::CustomCoinsPanel>(); };
    assets->Add("coins", coins);
    container.DeclareSignal<Movra::UI::CoinsAwaiter>(Engine::DI::SignalSubscribers::Optional);
    std::vector<double> announced;
    std::function<void()> landed;
    // Keeps the signal's callback so that the test can play the part of the coins landing. Both
    // captured variables are declared before the subscription and so outlive it.
    auto watch = container.Signals().Subscribe<Movra::UI::CoinsAwaiter>([&](Movra::UI::CoinsAwaiter& a) {
        announced.push_back(a.PreparedCoins);
        landed = a.Callback;
    });
    RS::UiCoinsAwaiterAnnouncer announcer;
    // The announcer is injected from the sub-container, yet its signal must arrive at the
    // subscriber on the parent container.
    announcer.Inject(services);
    EXPECT_FALSE(announcer.IsCounterShown());
    announcer.ShowCounter();
    ASSERT_GT(FramesUntil([&] { return announcer.IsCounterShown(); }), 0);
    int ends = 0;
    // The amount has to arrive unchanged as PreparedCoins. The end callback travels with the
    // signal, so calling landed() once must raise ends to exactly 1.
    EXPECT_TRUE(announcer.AnnounceCoins(62, nullptr, [&] { ++ends; }));
    EXPECT_EQ(announced, std::vector<double>{62});
    ASSERT_TRUE(landed);
    landed();
    EXPECT_EQ(ends, 1);
    announcer.HideCounter();
    ASSERT_GT(FramesUntil([&] { return !announcer.IsCounterShown(); }), 0);
}

}  // namespace
