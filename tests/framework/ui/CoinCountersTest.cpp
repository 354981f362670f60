// The coin counters over the shipped panel templates: the menu counter flies
// announced grants to itself, step by step, and the in-level counter follows
// the level's coins.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/AssetCatalogue.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/NumberFormat.h"
#include "framework/data/User.h"
#include "framework/ui/CoinsAnnouncement.h"
#include "framework/ui/CoinsAwaiter.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/CustomCoinsPanel.h"
#include "framework/ui/CustomGameCoinsPanel.h"
#include "framework/ui/FlyItemLogic.h"
#include "framework/ui/PanelRegistry.h"
#include "framework/ui/UIInstaller.h"
#include "framework/ui/UIManager.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/TempDir.h"

namespace {

using Movra::UI::FlyMultipleItemLogic;
using UI::Panels::CustomCoinsPanel;
using UI::Panels::CustomGameCoinsPanel;
using UserModel = Modules::Core::Modules::Scripts::Model::User::User;

constexpr double kFrame = 1.0 / 60.0;

// The level's coins as a test drives them.
struct LevelCoins final : Movra::UI::ILevelCoinsSource {
    Engine::ReactiveProperty<double> coins{0.0};
    Engine::ReactiveProperty<double>& CoinsCountReactive() override { return coins; }
};

// The application's UI and data services over the shipped assets, with the
// two counters registered under their catalogue ids.
struct CoinCountersTest : ::testing::Test, TestSupport::FrameSteps {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
    Engine::DI::Container container{"App"};
    std::shared_ptr<LevelCoins> levelCoins = std::make_shared<LevelCoins>();
    std::shared_ptr<Movra::UI::UIManager> manager;
    std::shared_ptr<UserModel> user;
    Movra::UI::PanelGuidMap panels;
    Engine::GameObject* origin = nullptr;

    CoinCountersTest() {
        Engine::Time::Reset();
        Engine::Random::InitState(23);
        panels = {{"UI.Panels.CustomCoinsPanel", IdOf("CustomCoinsPanel")},
                  {"UI.Panels.CustomGameCoinsPanel", IdOf("CustomGameCoinsPanel")}};
        Movra::UI::UIPanelsGuidProviders::Register("CoinCountersTest", &panels);
        container.Installers().push_back(
            std::make_shared<Movra::Storage::DataInstaller>(Engine::Platform::CreateMemorySettingsStore()));
        container.Installers().push_back(std::make_shared<Movra::UI::UIInstaller>(&assets));
        container.Bind<Movra::UI::ILevelCoinsSource>().FromInstance(
            std::static_pointer_cast<Movra::UI::ILevelCoinsSource>(levelCoins));
        container.Build(&loop);
        manager = container.Resolve<Movra::UI::UIManager>();
        user = container.Resolve<UserModel>();
        origin = Engine::GameObject::Create("Origin");
        origin->GetTransform()->SetPosition(Engine::Vector3(100.0f, 200.0f, 0.0f));
    }
    ~CoinCountersTest() override {
        Movra::UI::UIPanelsGuidProviders::Unregister("CoinCountersTest");
        Movra::UI::CoreUIConfig::SetApplication(nullptr);
    }

    std::string IdOf(const char* address) const {
        const auto* location = assets.Catalogue().FindByAddress(address);
        return location ? location->id : std::string();
    }

    template <typename T>
    T* Show() {
        auto show = manager->ShowPanel<T>();
        EXPECT_GT(FramesUntil([&] { return show->IsCompleted(); }), 0);
        T* panel = manager->TryGetPanel<T>();
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    std::string Label(const Engine::UI::Text* text) const { return text ? text->text : "<no label>"; }

    // Every change of the shown value until `done` (or 4 s): time since now and the step.
    struct Landing {
        double t;
        double step;
    };
    std::vector<Landing> Watch(CustomCoinsPanel* panel, const std::function<bool()>& done) {
        std::vector<Landing> landings;
        const double start = Engine::Time::time;
        double shown = panel->ShowedCoins();
        for (int frame = 0; frame < 240 && !done(); ++frame) {
            Frames(1);
            if (panel->ShowedCoins() != shown) {
                landings.push_back({Engine::Time::time - start, panel->ShowedCoins() - shown});
                shown = panel->ShowedCoins();
            }
        }
        return landings;
    }
};

// How a grant splits into coins, and the rounding of the share: two decimals,
// halves away from zero on the double (not on its decimal form).
TEST_F(CoinCountersTest, AGrantSplitsIntoAClampedCountOfRoundedShares) {
    FlyMultipleItemLogic logic;
    struct Case {
        double amount;
        int max;
        int count;
        double share;
    };
    const Case cases[] = {
        {25, 10, 10, 2.5},       {0.5, 10, 1, 0.5},      {1234.567, 10, 10, 123.46}, {7, 10, 7, 1.0},
        {26.75, 10, 10, 2.68},   {11.15, 10, 10, 1.12},  {2.675, 1, 1, 2.68},        {1.005, 1, 1, 1.00},
        {0.125, 1, 1, 0.13},     {2.5, 1, 1, 2.5},       {123.4567, 1, 1, 123.46},
        // Counts are clamped before they become integers: no overflow, never below one.
        {1e300, 10, 10, 1e299},  {3e9, 10, 10, 3e8},     {-5, 10, 1, -5},            {4, 0, 1, 4},
    };
    for (const Case& c : cases) {
        logic.m_maxItemsCount = c.max;
        const auto split = logic.SplitOf(c.amount);
        EXPECT_EQ(split.count, c.count) << c.amount;
        EXPECT_DOUBLE_EQ(split.share, c.share) << c.amount;
        EXPECT_NEAR(split.share * (split.count - 1) + split.last, c.amount, std::abs(c.amount) * 1e-12) << c.amount;
    }
}

// The flights of the table through the shipped counter: how many coins, what
// each landing adds, when they land, the exact balance at the end, and the
// same pooled coins for a second flight.
TEST_F(CoinCountersTest, AnAnnouncedGrantFliesItsCoinsAndEndsOnTheExactBalance) {
    struct Case {
        double amount;
        int count;
        double share;
        double last;
    };
    const Case cases[] = {{25, 10, 2.5, 2.5},     {0.5, 1, 0.5, 0.5}, {1234.567, 10, 123.46, 123.427},
                          {7, 7, 1.0, 1.0},        {26.75, 10, 2.68, 2.63}, {11.15, 10, 1.12, 1.07}};
    for (const Case& c : cases) {
        const std::string what = "grant " + std::to_string(c.amount);
        user->SetCoinsCount(0.0);
        auto* panel = Show<CustomCoinsPanel>();
        ASSERT_NE(panel, nullptr) << what;
        ASSERT_EQ(panel->ShowedCoins(), 0.0) << what;
        for (int flight = 0; flight < 2; ++flight) {
            const double before = user->CoinsCount();
            int landed = 0;
            ASSERT_TRUE(Movra::UI::AnnounceCoins(*manager, *user, c.amount, origin->GetTransform(), [&] { ++landed; }))
                << what;
            EXPECT_EQ(user->CoinsCount(), before + c.amount) << what;
            EXPECT_EQ(panel->ShowedCoins(), before) << what << ": the rise waits for the coins";
            const size_t made = panel->m_coinPool.CreatedCount();
            auto landings = Watch(panel, [&] { return landed > 0; });
            Frames(2);
            ASSERT_EQ(landings.size(), static_cast<size_t>(c.count)) << what;
            for (int i = 0; i + 1 < c.count; ++i) EXPECT_NEAR(landings[i].step, c.share, 1e-9) << what << " coin " << i;
            EXPECT_NEAR(landings.back().step, c.last, 1e-9) << what;
            EXPECT_EQ(panel->ShowedCoins(), before + c.amount) << what << ": not the summed steps";
            EXPECT_EQ(Label(panel->m_coinsValue.Get()),
                      Movra::Utils::FormatNumber(before + c.amount, std::string("0.00")))
                << what;
            EXPECT_EQ(landed, 1) << what;
            EXPECT_GE(landings.front().t, 1.58 - kFrame) << what;
            EXPECT_LE(landings.front().t, 1.61 + kFrame) << what;
            EXPECT_LE(landings.back().t, 2.33 + kFrame) << what;
            if (flight == 0) EXPECT_EQ(made, static_cast<size_t>(c.count)) << what;
            else EXPECT_EQ(made, static_cast<size_t>(c.count)) << what << ": a second flight makes no new coins";
            EXPECT_EQ(panel->m_coinPool.IdleCount(), panel->m_coinPool.CreatedCount()) << what;
        }
        manager->HidePanel<CustomCoinsPanel>();
        ASSERT_GT(FramesUntil([&] { return !manager->TryGetPanel<CustomCoinsPanel>(); }), 0) << what;
    }
}

// A change of the balance while coins fly is shown at once; the flight's
// remaining coins add nothing on top of it, and its callback still runs.
TEST_F(CoinCountersTest, AChangeDuringAFlightIsShownAndNotOvershot) {
    user->SetCoinsCount(10.0);
    auto* panel = Show<CustomCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    int landed = 0;
    ASSERT_TRUE(Movra::UI::AnnounceCoins(*manager, *user, 25.0, origin->GetTransform(), [&] { ++landed; }));
    ASSERT_GT(FramesUntil([&] { return panel->ShowedCoins() > 10.0; }), 0);
    ASSERT_DOUBLE_EQ(panel->ShowedCoins(), 12.5);  // the first coin
    user->SetCoinsCount(30.0);                     // a purchase elsewhere, nothing announced
    EXPECT_EQ(panel->ShowedCoins(), 30.0);
    auto landings = Watch(panel, [&] { return landed > 0; });
    Frames(2);
    EXPECT_TRUE(landings.empty()) << "a later coin added " << landings.front().step;
    EXPECT_EQ(panel->ShowedCoins(), 30.0);
    EXPECT_EQ(Label(panel->m_coinsValue.Get()), "30.00");
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(panel->m_coinPool.IdleCount(), panel->m_coinPool.CreatedCount());
}

// What the counter does when announcements and changes do not pair up.
TEST_F(CoinCountersTest, UnpairedAnnouncementsAndChangesAreShownAtOnceAndReleaseTheirCallbacks) {
    auto* panel = Show<CustomCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    auto& bus = container.Signals();
    auto fire = [&](double amount, int& calls) {
        bus.Fire(Movra::UI::CoinsAwaiter(amount, origin->GetTransform(), [&calls] { ++calls; }));
    };

    {  // Two announcements before the change: the first is released with the warning; only the second flies.
        Engine::LogCapture log;
        int first = 0, second = 0;
        user->SetCoinsCount(0.0);
        fire(5.0, first);
        fire(3.0, second);
        EXPECT_EQ(first, 1);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                                 "Some awaiter not cleared - mean that you not call User.Coins change. Anim not "
                                 "started. Callback force cellade"));
        user->SetCoinsCount(3.0);
        auto landings = Watch(panel, [&] { return second > 0; });
        EXPECT_EQ(landings.size(), 3u);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(panel->ShowedCoins(), 3.0);
    }
    {  // A balance that falls while announced: shown at once, the callback runs, nothing flies.
        int calls = 0;
        fire(4.0, calls);
        const size_t idle = panel->m_coinPool.IdleCount();
        user->SetCoinsCount(1.0);
        EXPECT_EQ(panel->ShowedCoins(), 1.0);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(panel->HasPendingAwaiter());
        EXPECT_EQ(panel->m_coinPool.IdleCount(), idle);
    }
    {  // Nothing announced: shown at once.
        user->SetCoinsCount(42.0);
        EXPECT_EQ(panel->ShowedCoins(), 42.0);
        EXPECT_EQ(Label(panel->m_coinsValue.Get()), "42.00");
    }
    {  // A zero grant is never announced (the balance would not move and the announcement would wait for ever).
        int calls = 0;
        EXPECT_FALSE(Movra::UI::AnnounceCoins(*manager, *user, 0.0, origin->GetTransform(), [&] { ++calls; }));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(panel->HasPendingAwaiter());
        user->SetCoinsCount(50.0);  // a later change is not mistaken for that grant
        EXPECT_EQ(panel->ShowedCoins(), 50.0);
    }
}

// Hiding the counter mid-flight: the coins go back to the pool, the label stops
// where it was, and the announcer's callback never runs.
TEST_F(CoinCountersTest, HidingDuringAFlightReturnsTheCoinsAndDropsTheCallback) {
    user->SetCoinsCount(0.0);
    auto* panel = Show<CustomCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    Engine::Ref<CustomCoinsPanel> ref(panel);
    int landed = 0;
    ASSERT_TRUE(Movra::UI::AnnounceCoins(*manager, *user, 25.0, origin->GetTransform(), [&] { ++landed; }));
    ASSERT_GT(FramesUntil([&] { return panel->ShowedCoins() > 0.0; }), 0);
    const double shown = panel->ShowedCoins();
    manager->HidePanel<CustomCoinsPanel>();
    Frames(2);
    ASSERT_TRUE(ref) << "still hiding";
    EXPECT_EQ(panel->m_coinPool.IdleCount(), panel->m_coinPool.CreatedCount());
    EXPECT_EQ(panel->ShowedCoins(), shown);
    Frames(120);
    EXPECT_EQ(landed, 0);
    EXPECT_FALSE(manager->IsShow<CustomCoinsPanel>());
    // Not shown: a grant is not announced, changes the balance and completes at once.
    EXPECT_FALSE(Movra::UI::AnnounceCoins(*manager, *user, 5.0, origin->GetTransform(), [&] { ++landed; }));
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(user->CoinsCount(), 30.0);
}

// Coins start at the announcer's tag, or at the position a CustomCoinsAwaiter carries.
TEST_F(CoinCountersTest, CoinsStartAtTheTagOrAtTheAwaitersPosition) {
    container.DeclareSignal<Movra::UI::CustomCoinsAwaiter>(Engine::DI::SignalSubscribers::Optional);
    user->SetCoinsCount(0.0);
    auto* panel = Show<CustomCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    Engine::GameObject* coins = panel->m_coinPool.m_parent.Get();
    ASSERT_NE(coins, nullptr);
    const Engine::Vector3 custom(-300.0f, 50.0f, 0.0f);
    struct Case {
        bool customAwaiter;
        Engine::Vector3 expected;
    };
    for (const Case& c : {Case{false, origin->GetTransform()->Position()}, Case{true, custom}}) {
        int landed = 0;
        auto callback = [&] { ++landed; };
        if (c.customAwaiter)
            container.Signals().Fire(Movra::UI::CustomCoinsAwaiter(1.0, origin->GetTransform(), callback, custom));
        else container.Signals().Fire(Movra::UI::CoinsAwaiter(1.0, origin->GetTransform(), callback));
        user->SetCoinsCount(user->CoinsCount() + 1.0);
        Engine::Transform* coin = nullptr;
        for (const auto& child : coins->Children())
            if (child->ActiveSelf()) coin = child->GetTransform();
        ASSERT_NE(coin, nullptr) << c.customAwaiter;
        EXPECT_NEAR(glm::distance(coin->Position(), c.expected), 0.0f, 1e-3f) << c.customAwaiter;
        ASSERT_GT(FramesUntil([&] { return landed > 0; }), 0) << c.customAwaiter;
        EXPECT_NEAR(glm::distance(coin->Position(), panel->TargetTag()->Position()), 0.0f, 1e-2f) << "lands on the tag";
    }
}

// The in-level counter follows the level's coins as they change, with two decimals.
TEST_F(CoinCountersTest, TheInLevelCounterFollowsTheLevelsCoins) {
    levelCoins->coins.SetValue(3.0);
    auto* panel = Show<CustomGameCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ShowedCoins(), 3.0);
    EXPECT_EQ(Label(panel->m_coinsValue.Get()), "3.00");
    levelCoins->coins.SetValue(4.0);
    EXPECT_EQ(panel->ShowedCoins(), 4.0);
    EXPECT_EQ(Label(panel->m_coinsValue.Get()), "4.00");
    manager->HidePanel<CustomGameCoinsPanel>();
    Frames(1);
    levelCoins->coins.SetValue(9.0);  // no longer followed once hiding
    EXPECT_EQ(panel->ShowedCoins(), 4.0);
}

}  // namespace
