#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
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
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/ICoinsAwaiterAnnouncer.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/MoneyProfitWidget.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/ResultScreenInstaller.h"
#include "tests/framework/ui/ButtonWidgetPart.h"

namespace {

namespace RS = Movra::ResultScreen;
using Movra::Ads::AdsStandIn;
using Movra::GameCore::Gameplay::SessionArgs;
using User = Modules::Core::Modules::Scripts::Model::User::User;

// Takes the place of the coin counter on screen: it records the amounts announced and keeps the
// end steps, so no coin flight has to be run.
struct Counter final : RS::ICoinsAwaiterAnnouncer {
    bool shown = true;
    std::vector<int64_t> amounts;
    std::vector<std::function<void()>> endSteps;
    bool IsCounterShown() const override { return shown; }
    void ShowCounter() override { shown = true; }
    void HideCounter() override { shown = false; }
    // The end step is stored and not called, so anything that waits for the coins to land stays
    // pending. The transform is ignored.
    bool AnnounceCoins(int64_t amount, Engine::Transform*, std::function<void()> endStep) override {
        amounts.push_back(amount);
        endSteps.push_back(std::move(endStep));
        return true;
    }
};

// One run of the application: a container over the shared settings store
// with the result screen installed and a money widget on screen.
struct AppRun {
    Engine::DI::Container container{"GameCore"};
    std::shared_ptr<AdsStandIn> ads = std::make_shared<AdsStandIn>();
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    std::shared_ptr<User> user;
    std::shared_ptr<RS::ResultScreenData> data;
    RS::MoneyProfitWidget* widget = nullptr;
    Engine::UI::Button *yes = nullptr, *noThanks = nullptr;

    // The store comes from outside and is the one thing that links two runs; the other objects
    // here are made anew.
    AppRun(Engine::FrameLoop& loop, Engine::World& world, std::shared_ptr<Engine::Platform::SettingsStore> store) {
        auto table = std::make_shared<RS::LevelMultipliersConfig>();
        // Try index 0 gives 2, index 1 gives 3 and index 2 gives 5.
        table->m_levelMultipliersItems = {{0, {2, 3, 5}}};
        // Optional subscribers allow the signal to be fired even when nothing listens.
        container.DeclareSignal<SessionArgs>(Engine::DI::SignalSubscribers::Optional);
        // The installers are added before Build, so that what they bind can be resolved below.
        container.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        container.Installers().push_back(std::make_shared<RS::ResultScreenInstaller>(table));
        container.Bind<Movra::Ads::IAds>().FromInstance(std::static_pointer_cast<Movra::Ads::IAds>(ads));
        container.Bind<RS::ICoinsAwaiterAnnouncer>().FromInstance(std::static_pointer_cast<RS::ICoinsAwaiterAnnouncer>(counter));
        container.BindInterfacesAndSelfTo<Movra::Core::Analytics::RecordingAnalytics, Movra::Core::Analytics::IAnalytics>()
            .AsSingle();
        container.Build(&loop);
        // The user is loaded at once, so that coins saved by an earlier run are there before a new
        // payment is added.
        user = container.Resolve<User>();
        (void)user->Load();
        data = container.Resolve<RS::ResultScreenData>();

        // Stays open to the end of the constructor, so the buttons, the text and the injected
        // services are in place before it closes.
        Engine::World::ConstructionScope scope(world);
        Engine::GameObject* root = Engine::UI::CreateUIObject("Money", nullptr);
        widget = root->AddComponent<RS::MoneyProfitWidget>();
        widget->m_multiplierYesButton = UiTest::AddButtonWidget(root, "Yes", yes);
        widget->m_NoThanksButton = UiTest::AddButtonWidget(root, "NoThanks", noThanks);
        widget->m_moneyText = Engine::UI::CreateUIObject("Money", root)->AddComponent<Engine::UI::Text>();
        widget->Inject(container);
    }
    // A won level 1 worth `profit`, its record filled as the level end fills it.
    std::shared_ptr<RS::MoneyProfitData> Win(double profit) {
        SessionArgs args;
        args.IsWin = true;
        (void)container.Signals().Fire(args);
        // Read after Fire, because listeners put the record and its multiplier into args while the
        // signal runs. With profit 10 at try index 1, the record holds multiplier 3 and a watched
        // video pays 30.
        auto money = args.GetWidgetArgs<RS::MoneyProfitData>();
        money->SoftMoneyProfit = profit;
        widget->ShowWidget(money, false);
        return money;
    }
    void Land() {
        for (auto& step : endSteps()) step();
    }
    std::vector<std::function<void()>>& endSteps() { return counter->endSteps; }
};

// The loop comes first because the world is built on it. The store belongs to the fixture and so
// outlives each run in a test.
struct MoneyProfitWidgetTest : ::testing::Test {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::CreateMemorySettingsStore();
};

TEST_F(MoneyProfitWidgetTest, NoThanksStepsAlongTheTableAcrossARestartAndAWatchedVideoStartsAgain) {
    {
        // The block ends this run, container included, before the next one opens the same store.
        AppRun run(loop, world, store);
        auto money = run.Win(10);
        EXPECT_EQ(money->Multiplier, 2);
        // Refusing pays the plain profit of 10, not 20, and moves the try index from 0 to 1. The
        // second press neither pays nor moves it again.
        run.noThanks->onClick.Invoke();
        run.noThanks->onClick.Invoke();  // once per show
        EXPECT_EQ(run.counter->amounts, std::vector<int64_t>{10});
        EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 1);
    }
    {
        AppRun run(loop, world, store);  // the application started again
        EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 1) << "loaded where it is bound";
        auto money = run.Win(10);
        EXPECT_EQ(money->Multiplier, 3);
        // Starts the video and pays nothing yet. Once it has been watched, 10 × 3 = 30 is
        // announced and the try index returns to 0.
        run.yes->onClick.Invoke();
        run.noThanks->onClick.Invoke();  // during the video: ignored
        run.ads->Advance(0.3f);
        EXPECT_EQ(run.counter->amounts, std::vector<int64_t>{30});
        // The 10 were paid in the first run and reach this one through the store.
        EXPECT_EQ(run.user->CoinsCount(), 10 + 30) << "both payments are booked and saved";
        EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 0);
    }
    // A third start shows that the return to 0 was saved as well, not just held in memory.
    AppRun run(loop, world, store);
    EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 0);
    EXPECT_EQ(run.Win(10)->Multiplier, 2);
}

TEST_F(MoneyProfitWidgetTest, ANoThanksButtonShowsAfterItsDelayAndAnUnwatchedVideoChangesNothing) {
    AppRun run(loop, world, store);
    run.Win(10);
    Engine::GameObject* noThanks = run.noThanks->GetGameObject();
    EXPECT_FALSE(noThanks->ActiveSelf());
    EXPECT_TRUE(run.widget->IsNoThanksPending());
    // Both outcomes go through the same shown widget, so the second round also proves that a video
    // not watched leaves the yes button usable.
    for (auto outcome : {AdsStandIn::Outcome::Closed, AdsStandIn::Outcome::Error}) {
        run.ads->SetOutcome(outcome);
        run.yes->onClick.Invoke();
        run.ads->Advance(0.3f);
        EXPECT_TRUE(run.counter->amounts.empty());
        EXPECT_FALSE(run.widget->m_received);
        EXPECT_FALSE(run.widget->IsAdRequestInProgress());
    }
    // The delay in frames at 60 per second; the 3 extra ones make up for the fraction the cast
    // cuts off and the frame on which the button appears.
    const int frames = static_cast<int>(RS::MoneyProfitWidget::kNoThanksDelaySeconds * 60) + 3;
    for (int i = 0; i < frames; ++i) loop.RunFrame();
    EXPECT_TRUE(noThanks->ActiveSelf());
    EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 0);
}

TEST_F(MoneyProfitWidgetTest, WithoutAMultiplierOrProfitTheWidgetHidesAtOnce) {
    AppRun run(loop, world, store);
    // Built by hand and not through Win, so no signal is fired and no listener fills in the
    // missing half of either record.
    auto nothing = std::make_shared<RS::MoneyProfitData>();
    nothing->Multiplier = 2;  // but no profit
    run.widget->ShowWidget(nothing, false);
    EXPECT_FALSE(run.widget->IsShowed.Value());
    auto noMultiplier = std::make_shared<RS::MoneyProfitData>();
    noMultiplier->SoftMoneyProfit = 5;
    run.widget->ShowWidget(noMultiplier, false);
    EXPECT_FALSE(run.widget->IsShowed.Value());
}

TEST_F(MoneyProfitWidgetTest, AStoredNegativeTryIndexReadsAsZero) {
    {
        AppRun run(loop, world, store);
        // Written straight into the stored data, past the accessor that the test checks below.
        run.data->Data().ProfitMultiplierTryIndex = -4;  // as a broken record would hold
        (void)run.data->Save();
    }
    AppRun run(loop, world, store);
    EXPECT_EQ(run.data->ProfitMultiplierTryIndex(), 0);
    // The first entry of the table, as for a player who has not refused yet.
    EXPECT_EQ(run.Win(10)->Multiplier, 2);
}

}  // namespace
