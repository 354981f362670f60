/*
 * Checks the count-down widget against a simulated clock, and the records that the result screen's
 * services write into a SessionArgs when it is fired as a signal. The timer test needs just the
 * frame loop and a scene. The session test builds a container from the data and result screen
 * installers, sets the level and the try index, and only then fires, because the records are
 * filled from those values at that moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/User.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/LevelMultipliersConfig.h"
#include "framework/resultscreen/ResultScreenData.h"
#include "framework/resultscreen/ResultScreenInstaller.h"
#include "framework/resultscreen/TimerWidget.h"

namespace {

namespace RS = Movra::ResultScreen;
using Movra::GameCore::Gameplay::SessionArgs;

// Each frame advances the clock by 1/60 s, so frame counts convert exactly to seconds. Time is
// global state and is reset so that one test's frames do not leak into the next.
struct WidgetWorld : ::testing::Test {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    WidgetWorld() { Engine::Time::Reset(); }
};

TEST_F(WidgetWorld, TheTimerCountsDownInWholeSecondsAndFinishesOnce) {
    Engine::GameObject* object = Engine::UI::CreateUIObject("Timer", nullptr);
    auto* timer = object->AddComponent<RS::TimerWidget>();
    auto* text = object->AddComponent<Engine::UI::Text>();
    auto* fill = Engine::UI::CreateUIObject("Fill", object)->AddComponent<Engine::UI::Image>();
    timer->m_timerText = text;
    timer->m_fillImage = fill;
    int finished = 0;
    auto data = std::make_shared<RS::TimerWidgetData>();
    data->Seconds = 2.0f;
    data->EventTimerFinished = [&](RS::TimerWidget&) { ++finished; };
    timer->ShowWidget(data, true);

    struct Step {
        int frames;  // frames run before the check
        const char* text;
        float fillAtLeast, fillAtMost;
    };
    // The frame counts add up, and the first frame takes nothing off. After 31 frames 0.5 s have
    // gone: 1.5 s left shows "2" with a fill of 0.75. After 76 frames 0.75 s are left: "1" and
    // 0.375. The last step runs about five frames past zero, so a finish event that repeats would
    // show in the count below.
    const Step steps[] = {
        {1, "2", 0.99f, 1.0f},     // the first frame shows the whole time
        {30, "2", 0.7f, 0.8f},     // 1.5 s left rounds up
        {45, "1", 0.3f, 0.45f},    // 0.75 s left
        {50, "0", 0.0f, 0.0f},     // done
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.frames; ++i) loop.RunFrame();
        EXPECT_EQ(text->text, s.text);
        EXPECT_GE(fill->fillAmount, s.fillAtLeast);
        EXPECT_LE(fill->fillAmount, s.fillAtMost);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer->IsRunning());

    // Paused time does not count; a hide stops the count-down for good.
    timer->ShowWidget(data, true);
    loop.RunFrame();
    timer->SetPaused(true);
    // 300 frames are 5 s, well beyond the timer's 2 s, so a pause that let time through would
    // finish it here.
    for (int i = 0; i < 300; ++i) loop.RunFrame();
    EXPECT_EQ(finished, 1);
    // The pause is lifted before the hide, so that the second wait proves the hide stops the timer
    // and not a pause still in force.
    timer->SetPaused(false);
    timer->HideWidget(true);
    for (int i = 0; i < 300; ++i) loop.RunFrame();
    EXPECT_EQ(finished, 1);
}

TEST_F(WidgetWorld, TheSessionFillerWritesTheOutcomeAndKeepsALevelOrAmountThere) {
    Engine::DI::Container container{"GameCore"};
    container.DeclareSignal<SessionArgs>(Engine::DI::SignalSubscribers::Optional);
    auto table = std::make_shared<RS::LevelMultipliersConfig>();
    // Each entry pairs a level index with its multipliers, one per try. Level number 5 is index 4,
    // and try index 1 picks the second value of {6, 7}, which is 7.
    table->m_levelMultipliersItems = {{0, {2}}, {4, {6, 7}}};
    container.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(Engine::Platform::CreateMemorySettingsStore()));
    container.Installers().push_back(std::make_shared<RS::ResultScreenInstaller>(table));
    container.Build(&loop);
    auto user = container.Resolve<Modules::Core::Modules::Scripts::Model::User::User>();
    (void)user->Load();
    // Set after Load, so that loading cannot overwrite it.
    user->Data().CurrentLevelNumber = 5;
    container.Resolve<RS::ResultScreenData>()->SetProfitMultiplierTryIndex(1);

    SessionArgs fresh;
    fresh.IsWin = true;
    (void)container.Signals().Fire(fresh);
    // Stops the test here if the filler made no record, since the lines below dereference what
    // they get.
    ASSERT_NE(fresh.GetWidgetArgs<RS::ResultTitleWidgetData>(), nullptr);
    EXPECT_TRUE(fresh.GetWidgetArgs<RS::ResultTitleWidgetData>()->IsWin);
    EXPECT_EQ(fresh.GetWidgetArgs<RS::ResultLevelWidgetData>()->LevelNumber, 5);
    EXPECT_EQ(fresh.GetWidgetArgs<RS::MoneyProfitData>()->Multiplier, 7) << "level index 4, try 1";
    EXPECT_TRUE(fresh.GetWidgetArgs<RS::MoneyProfitData>()->IsWin);

    // Starts with a level and a money record but no title. The level record must be left as it is,
    // while the money record keeps its amount and still gets the outcome and the multiplier
    // written into it.
    SessionArgs prefilled;
    prefilled.IsWin = false;
    prefilled.GetOrCreateWidgetArgs<RS::ResultLevelWidgetData>()->LevelNumber = 99;
    prefilled.GetOrCreateWidgetArgs<RS::MoneyProfitData>()->SoftMoneyProfit = 40;
    (void)container.Signals().Fire(prefilled);
    EXPECT_EQ(prefilled.GetWidgetArgs<RS::ResultLevelWidgetData>()->LevelNumber, 99) << "an existing record stays";
    EXPECT_FALSE(prefilled.GetWidgetArgs<RS::ResultTitleWidgetData>()->IsWin);
    auto money = prefilled.GetWidgetArgs<RS::MoneyProfitData>();
    EXPECT_EQ(money->SoftMoneyProfit, 40) << "the money record is reused, its amount kept";
    EXPECT_FALSE(money->IsWin);
    EXPECT_EQ(money->Multiplier, 7);

    // A fall revived, then the win: the same session ends twice, and its title is the win's.
    SessionArgs revived;
    revived.IsWin = false;
    (void)container.Signals().Fire(revived);
    // Fires the same object again, now with records from the first pass. The title and money
    // records must take the new outcome even though they already exist, unlike the level record,
    // which is kept once present.
    revived.IsWin = true;
    (void)container.Signals().Fire(revived);
    EXPECT_TRUE(revived.GetWidgetArgs<RS::ResultTitleWidgetData>()->IsWin);
    EXPECT_TRUE(revived.GetWidgetArgs<RS::MoneyProfitData>()->IsWin);
}

}  // namespace
