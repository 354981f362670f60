/*
 * Drives the money widget of the result screen through showing, claiming and watching a rewarded
 * video, and checks coins, texts, analytics and hiding. The fixture binds doubles for the reward
 * source, coin counter, ads and analytics into a container, builds the widget tree by hand and
 * injects the widget last. A click credits the user and hands the counter an end step; the widget
 * stays shown until the test runs that step. A separate test at the end covers the data filler,
 * which answers a fired session signal with a leaderboard record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/analytics/RecordingAnalytics.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/User.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"
#include "framework/gamecore/SessionArgs.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/CustomResultScreenDataFiller.h"
#include "game/meta/IMoneyProfitSource.h"
#include "tests/framework/ui/ButtonWidgetPart.h"

namespace {

using Game::Meta::CustomMoneyProfitWidget;
using Game::Meta::MultiplierColor;
using Movra::Ads::AdsStandIn;
using User = Modules::Core::Modules::Scripts::Model::User::User;

// The defaults make the claim 50 + 12 = 62, the amount many expectations below build on. Tests
// change the fields between shows to alter the next offer.
struct FixedReward final : Game::Meta::IMoneyProfitSource {
    int64_t winReward = 50, levelCoins = 12;
    int jumps = 0;
    int64_t WinReward() const override { return winReward; }
    int64_t LevelCoins() const override { return levelCoins; }
    int FinaleJumps() const override { return jumps; }
};

// A coin counter that keeps each announcement; the test lands the coins.
struct CounterProbe final : Movra::ResultScreen::ICoinsAwaiterAnnouncer {
    // Starts open, so a plain show has no reason to call ShowCounter.
    bool shown = true;
    int showCalls = 0;
    struct Grant {
        int64_t amount;
        Engine::Transform* origin;
        // Kept instead of run, which holds the widget in the state where coins are still in
        // flight.
        std::function<void()> endStep;
    };
    std::vector<Grant> grants;
    bool IsCounterShown() const override { return shown; }
    void HideCounter() override { shown = false; }
    void ShowCounter() override {
        ++showCalls;
        shown = true;
    }
    bool AnnounceCoins(int64_t amount, Engine::Transform* origin, std::function<void()> endStep) override {
        grants.push_back({amount, origin, std::move(endStep)});
        return true;
    }
};

struct MoneyWidgetTest : ::testing::Test {
    // Declared ahead of the world, which takes a reference to it: members are built in declaration
    // order, so swapping the two would hand over an object not yet constructed.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    Engine::DI::Container container{"App"};
    std::shared_ptr<FixedReward> reward = std::make_shared<FixedReward>();
    std::shared_ptr<CounterProbe> counter = std::make_shared<CounterProbe>();
    std::shared_ptr<AdsStandIn> ads = std::make_shared<AdsStandIn>();
    std::shared_ptr<Movra::Core::Analytics::RecordingAnalytics> analytics =
        std::make_shared<Movra::Core::Analytics::RecordingAnalytics>();
    std::shared_ptr<User> user;
    CustomMoneyProfitWidget* widget = nullptr;
    Engine::UI::Button* claim = nullptr;
    Engine::UI::Button* adsPress = nullptr;
    Engine::UI::Text *claimText = nullptr, *multiplierText = nullptr, *claimMultiplierText = nullptr,
                     *bonusText = nullptr, *levelText = nullptr;
    Engine::UI::Image* image = nullptr;

    // Installers and bindings are in place before Build, and the user is resolved after it.
    MoneyWidgetTest() {
        container.Installers().push_back(
            std::make_shared<Movra::Storage::DataInstaller>(Engine::Platform::CreateMemorySettingsStore()));
        container.Bind<Game::Meta::IMoneyProfitSource>().FromInstance(std::static_pointer_cast<Game::Meta::IMoneyProfitSource>(reward));
        container.Bind<Movra::ResultScreen::ICoinsAwaiterAnnouncer>().FromInstance(
            std::static_pointer_cast<Movra::ResultScreen::ICoinsAwaiterAnnouncer>(counter));
        container.Bind<Movra::Ads::IAds>().FromInstance(std::static_pointer_cast<Movra::Ads::IAds>(ads));
        container.Bind<Movra::Core::Analytics::IAnalytics>().FromInstance(
            std::static_pointer_cast<Movra::Core::Analytics::IAnalytics>(analytics));
        container.Build(&loop);
        user = container.Resolve<User>();
        (void)user->Load();
        // The starting balance behind the expected sums, such as 100 + 62 = 162.
        user->SetCoinsCount(100);

        Engine::World::ConstructionScope scope(world);
        Engine::GameObject* root = Engine::UI::CreateUIObject("Money", nullptr);
        widget = root->AddComponent<CustomMoneyProfitWidget>();
        auto text = [&](const char* name) { return Engine::UI::CreateUIObject(name, root)->AddComponent<Engine::UI::Text>(); };
        // The last argument receives the inner button, which the tests click directly.
        widget->claimButton = UiTest::AddButtonWidget(root, "Claim", claim);
        widget->adsButton = UiTest::AddButtonWidget(root, "Ads", adsPress);
        widget->claimText = claimText = text("ClaimText");
        widget->multiplierText = multiplierText = text("MultiplierText");
        widget->claimMultiplierText = claimMultiplierText = text("ClaimMultiplierText");
        widget->bonusValueText = bonusText = text("Bonus");
        widget->levelValueText = levelText = text("LevelCoins");
        widget->multiplierImage = image = Engine::UI::CreateUIObject("Tint", root)->AddComponent<Engine::UI::Image>();
        Engine::GameObject* anchor = Engine::UI::CreateUIObject("Anchor", root);
        // Set off from its parent so that a test can tell coins starting at the anchor from coins
        // starting at the root.
        anchor->GetTransform()->SetLocalPosition({0.0f, -270.0f, 0.0f});
        widget->coinsPanelAnchor = anchor;
        // Comes after the fields are filled, so the widget gets its services with its parts
        // already in place.
        widget->Inject(container);
    }

    void Show() { widget->ShowWidget(std::make_shared<Movra::ResultScreen::MoneyProfitData>(), false); }
    // Runs the stored end steps without clearing the list, so a second call repeats the same
    // callbacks; one test uses that to check that the widget ends once.
    void Land() {
        for (auto& grant : counter->grants)
            if (grant.endStep) grant.endStep();
    }
};

TEST_F(MoneyWidgetTest, ShowFillsTextsAndTheMultiplierFollowsTheFinaleJumps) {
    struct Case {
        int jumps;
        int32_t multiplier;
    };
    // The jumps become the multiplier with a floor of 2: 0, 1 and 2 jumps give x2, 3 give x3 and 5
    // give x5.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{5, 5}}) {
        SCOPED_TRACE(c.jumps);
        reward->jumps = c.jumps;
        Show();
        EXPECT_EQ(widget->currentMultiplier, c.multiplier);
        EXPECT_EQ(multiplierText->text, "x" + std::to_string(c.multiplier));
        EXPECT_EQ(claimMultiplierText->text, "claim x" + std::to_string(c.multiplier));
        // The plain claim shows the sum before multiplying, 50 + 12.
        EXPECT_EQ(claimText->text, "Claim 62");
        EXPECT_EQ(bonusText->text, "50");
        EXPECT_EQ(levelText->text, "12");
        EXPECT_FALSE(widget->received);
        widget->HideWidget(true);
    }
    EXPECT_EQ(analytics->Events().front().name, "offer_show_popup");
    EXPECT_EQ(std::get<std::string>(analytics->Events().front().parameters.at("popup_name")), "result_screen_multi_coins");
}

// PickColor is static, so no widget is needed. It looks for an equal count first, falls back to
// the last entry, and gives white for an empty list.
TEST(CustomMoneyProfitWidget, MultiplierColours) {
    const Engine::Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};
    struct Case {
        std::vector<MultiplierColor> colors;
        int32_t multiplier;
        Engine::Color expected;
    };
    const Case cases[] = {
        {{}, 2, white},
        {{{5, blue}}, 2, blue},                       // one entry, whatever its count
        {{{2, red}, {3, green}}, 2, red},
        {{{2, red}, {3, green}}, 7, green},           // none matches: the last
        {{{2, red}, {3, green}, {2, blue}}, 2, red},  // the first match
    };
    for (const auto& c : cases) EXPECT_EQ(CustomMoneyProfitWidget::PickColor(c.colors, c.multiplier), c.expected);
}

TEST_F(MoneyWidgetTest, ShownTintUsesTheMultiplierColour) {
    widget->multiplierColors = {{2, Engine::Color{1, 0, 0}}, {4, Engine::Color{0, 1, 0}}};
    // Four jumps give multiplier 4, whose own entry is green; white or red would mean the list or
    // the count was not used.
    reward->jumps = 4;
    Show();
    EXPECT_EQ(image->color, (Engine::Color{0, 1, 0}));
}

TEST_F(MoneyWidgetTest, ClaimPaysTheRewardOnceFromTheAnchorAndHidesAfterTheFlight) {
    Show();
    claim->onClick.Invoke();
    claim->onClick.Invoke();  // a second quick tap
    adsPress->onClick.Invoke();
    ASSERT_EQ(counter->grants.size(), 1u);
    EXPECT_EQ(counter->grants[0].amount, 62);
    ASSERT_NE(counter->grants[0].origin, nullptr);
    EXPECT_FLOAT_EQ(counter->grants[0].origin->Position().y, -270.0f) << "from the anchor";
    // Paid at the click, before the coins land: 100 + 62. Landing ends the display and adds
    // nothing to the balance.
    EXPECT_EQ(user->CoinsCount(), 162);
    EXPECT_TRUE(ads->Requests().empty());
    EXPECT_TRUE(widget->IsShowed.Value()) << "shown until the coins land";
    Land();
    Land();  // the end step runs once
    EXPECT_FALSE(widget->IsShowed.Value());
    // One skip event for three clicks: the second tap and the ads press leave no trace in
    // analytics either.
    EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"offer_show_popup", "offer_skip_popup"}));
}

TEST_F(MoneyWidgetTest, AdvertisementOutcomes) {
    struct Case {
        AdsStandIn::Outcome outcome;
        double coinsAfter;
        bool received;
    };
    // A watched video pays the tripled claim, 100 + 62 * 3 = 286; the other outcomes leave the
    // balance at 100.
    const Case cases[] = {
        {AdsStandIn::Outcome::Watched, 100 + 62 * 3, true},
        {AdsStandIn::Outcome::Closed, 100, false},
        {AdsStandIn::Outcome::Error, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AdsStandIn::ToString(c.outcome));
        user->SetCoinsCount(100);
        counter->grants.clear();
        ads->SetOutcome(c.outcome);
        reward->jumps = 3;
        Show();
        adsPress->onClick.Invoke();
        // Guarded because a request may already be over when the press returns, and then a claim
        // here would rightly pay.
        if (ads->IsRewardedInProgress()) {
            claim->onClick.Invoke();  // during the video: ignored, or the video would pay on top
            EXPECT_EQ(user->CoinsCount(), 100);
        }
        reward->jumps = 9;        // what the next show would offer; the request keeps its own
        ads->Advance(0.3f);
        EXPECT_EQ(user->CoinsCount(), c.coinsAfter);
        EXPECT_EQ(widget->received, c.received);
        EXPECT_FALSE(widget->IsAdRequestInProgress());
        if (!c.received) {
            // Nothing changed: the plain claim still works.
            claim->onClick.Invoke();
            EXPECT_EQ(user->CoinsCount(), 162);
        }
        Land();
        EXPECT_FALSE(widget->IsShowed.Value());
        // One grant per case whichever way it was paid: by the video when watched, by the later
        // plain claim otherwise.
        ASSERT_EQ(counter->grants.size(), 1u);
    }
    // One request per ads press; the plain claims added none of their own.
    EXPECT_EQ(ads->Requests().size(), 3u);
    EXPECT_EQ(ads->Requests()[0].placement, "result_screen_multi_coins");
}

TEST_F(MoneyWidgetTest, ASuccessAfterTheWidgetHidPaysNothing) {
    Show();
    adsPress->onClick.Invoke();
    // Hidden while the request is still open, so its result reaches a widget that is no longer
    // shown. The same press without the hide pays out in HugeRewardsStayExactIn64Bits.
    widget->HideWidget(true);
    ads->Advance(0.3f);
    EXPECT_EQ(user->CoinsCount(), 100);
    EXPECT_TRUE(counter->grants.empty());
}

TEST_F(MoneyWidgetTest, NothingFliesForZeroOrWithoutACounterAndTheWidgetEndsAtOnce) {
    struct Case {
        const char* name;
        int64_t winReward, levelCoins;
        bool counterShown;
        double coinsAfter;
    };
    // The negative reward sums to -500 + 12 = -488 and must not be taken from the user. With a
    // hidden counter the 62 coins are still paid, merely without a flight.
    const Case cases[] = {
        {"zero amount", 0, 0, true, 100},
        {"counter hidden", 50, 12, false, 162},
        {"negative reward", -500, 12, true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->SetCoinsCount(100);
        counter->grants.clear();
        reward->winReward = c.winReward;
        reward->levelCoins = c.levelCoins;
        Show();
        counter->shown = c.counterShown;  // hidden after the show opened it
        // Opened after the show, so the warning found below comes from the claim.
        Engine::LogCapture log;
        claim->onClick.Invoke();
        EXPECT_TRUE(counter->grants.empty());
        EXPECT_EQ(user->CoinsCount(), c.coinsAfter);
        EXPECT_FALSE(widget->IsShowed.Value()) << "ended at once";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "SoftMoney must be filled! Or may be not need show MoneyProfitWidget"));
        counter->shown = true;
    }
}

TEST_F(MoneyWidgetTest, TheShowOpensAHiddenCounter) {
    counter->shown = false;
    Show();
    EXPECT_EQ(counter->showCalls, 1);
    // The first show has left the counter open, so this one has nothing to open and the count
    // stays at 1.
    Show();
    EXPECT_EQ(counter->showCalls, 1);
}

TEST_F(MoneyWidgetTest, HugeRewardsStayExactIn64Bits) {
    reward->winReward = 2'000'000'000;
    reward->levelCoins = 12;
    reward->jumps = 5;
    user->SetCoinsCount(0);
    Show();
    EXPECT_EQ(claimText->text, "Claim 2000000012");
    adsPress->onClick.Invoke();
    ads->Advance(0.3f);
    ASSERT_EQ(counter->grants.size(), 1u);
    // 2'000'000'012 * 5, far above the 32-bit limit of 2'147'483'647. The balance is compared as a
    // double, which holds whole numbers exactly up to 2^53, so no rounding hides an error.
    EXPECT_EQ(counter->grants[0].amount, 10'000'000'060);
    EXPECT_EQ(user->CoinsCount(), 10'000'000'060.0);

    // Adding the 12 level coins already passes the 64-bit maximum, before the factor of 5 is
    // applied, so both steps have to saturate.
    reward->winReward = std::numeric_limits<int64_t>::max();
    Show();
    adsPress->onClick.Invoke();
    ads->Advance(0.3f);
    EXPECT_EQ(counter->grants.back().amount, std::numeric_limits<int64_t>::max()) << "saturated, never negative";
}

}  // namespace

// Fires the same arguments twice: the first pass adds the record and the second must find it and
// leave it, so the pointer stays equal and the list keeps one entry.
TEST(CustomResultScreenDataFiller, EachSessionGetsOneLeaderboardRecord) {
    Engine::DI::Container container{"Level"};
    // Declared before the filler is made; the test does not call the filler directly, it acts
    // through this signal.
    container.DeclareSignal<Movra::GameCore::Gameplay::SessionArgs>(Engine::DI::SignalSubscribers::Optional);
    Game::Meta::CustomResultScreenDataFiller filler(container);
    Movra::GameCore::Gameplay::SessionArgs args;
    (void)container.Signals().Fire(args);
    auto first = args.GetWidgetArgs<Movra::ResultScreen::LeaderBoardWidgetData>();
    ASSERT_NE(first, nullptr);
    (void)container.Signals().Fire(args);
    EXPECT_EQ(args.GetWidgetArgs<Movra::ResultScreen::LeaderBoardWidgetData>(), first);
    EXPECT_EQ(args.WidgetArgs().size(), 1u);
}
