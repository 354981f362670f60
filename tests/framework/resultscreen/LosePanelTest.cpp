#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/analytics/RecordingAnalytics.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "framework/resultscreen/LosePanel.h"
#include "framework/resultscreen/TimerWidget.h"
#include "tests/framework/ui/UiFixture.h"
#include "tests/framework/ui/ButtonWidgetPart.h"

namespace {

namespace RS = Movra::ResultScreen;
using Movra::Ads::AdsStandIn;
using Movra::GameCore::Gameplay::StateManagerProxy;

struct LosePanelTest : UiTest::UiFixture {
    // Declared before services, which is a reference to the container owned here.
    std::unique_ptr<Engine::DI::Container> servicesOwner = container.CreateSubContainer("GameCore");
    Engine::DI::Container& services = *servicesOwner;
    std::shared_ptr<AdsStandIn> ads = std::make_shared<AdsStandIn>();
    std::shared_ptr<Movra::Core::Analytics::RecordingAnalytics> analytics;
    std::shared_ptr<StateManagerProxy> states;
    Engine::Connection restartWatch;
    // Restarts are counted from the event of states, returns to the menu from the callback that
    // Show puts into the panel data.
    int restarts = 0, returnsToMenu = 0;
    RS::LosePanel* panel = nullptr;
    RS::TimerWidget* timer = nullptr;
    Engine::UI::Text* timerText = nullptr;
    Engine::UI::Button *revive = nullptr, *noThanks = nullptr;

    LosePanelTest() {
        auto config = std::make_shared<Movra::GameCore::Main::GameCoreConfig>();
        // One second keeps the tests short: the timer text goes from "1" to "0".
        config->m_retryTimerSeconds = 1.0f;
        services.Bind<Movra::GameCore::Main::GameCoreConfig>().FromInstance(config);
        // Bound under the interface, while the test keeps the concrete object to set outcomes and
        // read requests.
        services.Bind<Movra::Ads::IAds>().FromInstance(std::static_pointer_cast<Movra::Ads::IAds>(ads));
        services.BindInterfacesAndSelfTo<Movra::Core::Analytics::RecordingAnalytics, Movra::Core::Analytics::IAnalytics>()
            .AsSingle();
        services.BindInterfacesAndSelfTo<StateManagerProxy, Movra::GameCore::Gameplay::ILevelResult>().AsSingle();
        // Has to follow the bindings above and come before the two Resolve calls.
        services.Build(&loop);
        analytics = services.Resolve<Movra::Core::Analytics::RecordingAnalytics>();
        states = services.Resolve<StateManagerProxy>();
        restartWatch = states->OnLevelRestartEvent().Add([this] { ++restarts; });
        AddLosePanel<RS::LosePanel>("lose");
        AddLosePanel<RS::RestartPanel>("restart");
    }

    // Both panels write to the same fixture pointers, so these refer to the panel built last; a
    // test should have one of them open at a time.
    template <typename P>
    void AddLosePanel(const std::string& id) {
        UiTest::FakePanelAssets::Recipe recipe;
        // Runs when the panel is created, not when the recipe is added, so the button and timer
        // pointers are null until the first Show.
        recipe.build = [this](Engine::GameObject* root) {
            auto* p = root->AddComponent<P>();
            p->m_reviveDefaultButton = UiTest::AddButtonWidget(root, "Revive", revive);
            p->m_noThanksButton = UiTest::AddButtonWidget(root, "NoThanks", noThanks);
            Engine::GameObject* timerObject = Engine::UI::CreateUIObject("Timer", root);
            timer = timerObject->AddComponent<RS::TimerWidget>();
            timerText = timerObject->AddComponent<Engine::UI::Text>();
            timer->m_timerText = timerText;
            p->m_timerWidget = timer;
            panel = p;
            return p;
        };
        assets->Add(id, recipe);
    }

    void Show(const std::string& id) {
        auto data = std::make_shared<RS::LosePanelData>();
        data->EventReturnToMenu = [this] { ++returnsToMenu; };
        (void)manager->ShowPanel(id, data, &services);
        // The panel registers only after at least one frame, hence the demand for more than zero.
        // An ASSERT here leaves Show but not the calling test.
        ASSERT_GT(FramesUntil([&] { return Registered(id) != nullptr; }), 0);
    }
    bool Open(const std::string& id) { return Registered(id) != nullptr; }
};

TEST_F(LosePanelTest, ReviveRestartsOnlyAfterAWatchedVideo) {
    struct Case {
        AdsStandIn::Outcome outcome;
        bool restarted;
    };
    for (const Case c : {Case{AdsStandIn::Outcome::Watched, true}, Case{AdsStandIn::Outcome::Closed, false},
                         Case{AdsStandIn::Outcome::Error, false}}) {
        SCOPED_TRACE(AdsStandIn::ToString(c.outcome));
        // The three cases share one fixture, so the count from the watched case has to be cleared.
        restarts = 0;
        ads->SetOutcome(c.outcome);
        Show("lose");
        revive->onClick.Invoke();
        EXPECT_EQ(restarts, 0) << "not before the video ends";
        ads->Advance(0.3f);
        EXPECT_EQ(restarts, c.restarted ? 1 : 0);
        EXPECT_EQ(ads->Requests().back().placement, "level_revive");
        Frames(3);
        EXPECT_EQ(Open("lose"), !c.restarted) << "a video not watched leaves the panel open";
        // Just the watched case closes the panel by itself. The others are hidden by hand, so that
        // the next Show waits for a new panel and not for the one still registered.
        if (Open("lose")) {
            manager->HidePanel("lose");
            ASSERT_GT(FramesUntil([&] { return !Open("lose"); }), 0);
        }
    }
    EXPECT_EQ(returnsToMenu, 0);
}

TEST_F(LosePanelTest, TheCountDownWaitsDuringTheReviveVideoThenLeavesToTheMenu) {
    ads->SetOutcome(AdsStandIn::Outcome::Closed);
    Show("lose");
    EXPECT_EQ(timerText->text, "1");
    revive->onClick.Invoke();
    Frames(120);  // twice the count-down, the video still running
    EXPECT_TRUE(Open("lose"));
    EXPECT_EQ(returnsToMenu, 0);
    ads->Advance(0.3f);  // closed unwatched: the count-down goes on
    // The full count-down takes 60 frames, so 90 are enough however much of it was left when the
    // video began.
    ASSERT_GT(FramesUntil([&] { return returnsToMenu == 1; }, 90), 0);
    EXPECT_EQ(timerText->text, "0");
    ASSERT_GT(FramesUntil([&] { return !Open("lose"); }), 0);
    EXPECT_EQ(restarts, 0);
    // One event each for opening the panel, pressing revive and the count-down running out, in
    // that order.
    EXPECT_EQ(analytics->EventNames(),
              (std::vector<std::string>{"offer_show_popup", "offer_accept_popup", "offer_skip_popup"}));
}

TEST_F(LosePanelTest, AVideoThatSucceedsAfterThePanelHidDoesNothing) {
    Show("lose");
    revive->onClick.Invoke();
    // Pressed while the video is running: the return to the menu is reported at once, before the
    // panel has gone.
    noThanks->onClick.Invoke();
    EXPECT_EQ(returnsToMenu, 1);
    ASSERT_GT(FramesUntil([&] { return !Open("lose"); }), 0);
    // The video ends only now, with its panel already hidden, so its result must not restart the
    // level.
    ads->Advance(0.3f);
    EXPECT_EQ(restarts, 0);
}

TEST_F(LosePanelTest, TheRestartPanelRestartsAtOnceWithoutAVideo) {
    Show("restart");
    revive->onClick.Invoke();
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(ads->Requests().empty());
    ASSERT_GT(FramesUntil([&] { return !Open("restart"); }), 0);
    // No accept event follows the press, because this panel has no video to accept.
    EXPECT_EQ(analytics->EventNames(), std::vector<std::string>{"offer_show_popup"});
}

}  // namespace
