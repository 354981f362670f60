/*
 * Runs a FrameLoop on a simulated clock, so that frame lengths are set by the test and not
 * measured. Tests hook phases, run frames and then look at their own counters or at the global
 * Time values. Scaled frame time feeds an accumulator that pays out fixed steps of 0.02 s, which
 * is where the expected step counts come from. The last test needs no loop and checks the pacing
 * of the real clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"

using Engine::FrameLoop;
using Engine::FramePhase;
using Engine::SimulatedClock;
using Engine::Time;

namespace {

struct LoopFixture : ::testing::Test {
    // Borrowed from the loop, which owns the clock, so it is valid only as long as the loop is.
    SimulatedClock* clock = nullptr;
    std::unique_ptr<FrameLoop> loop;
    void SetUp() override {
        auto c = std::make_unique<SimulatedClock>(60.0);
        // Taken before the move below, which leaves c empty.
        clock = c.get();
        loop = std::make_unique<FrameLoop>(std::move(c));
    }
};

}  // namespace

TEST_F(LoopFixture, PhasesRunInFrameOrder) {
    std::vector<std::string> order;
    // Listed out of frame order, so the expected result cannot come from the order of
    // registration.
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::EndOfFrame, "end"},   {FramePhase::Render, "render"},
        {FramePhase::LateUpdate, "late"},  {FramePhase::Routines, "routines"},
        {FramePhase::Update, "update"},    {FramePhase::PhysicsCallbacks, "contacts"},
        {FramePhase::PhysicsStep, "step"}, {FramePhase::FixedUpdate, "fixed"},
        {FramePhase::MainThread, "queue"}, {FramePhase::Input, "input"},
    };
    for (auto [phase, name] : phases) loop->AddHook(phase, [&order, name] { order.push_back(name); });
    // The fixture's frame of 1/60 s is shorter than a fixed step; 0.02 s gives exactly one, so the
    // fixed phases run once.
    clock->SetNextFrameSeconds(0.02);
    loop->RunFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "queue", "fixed", "step", "contacts", "update", "routines",
                                               "late", "render", "end"}));
}

TEST_F(LoopFixture, FixedStepsFollowTheAccumulatorForUnevenFrames) {
    int steps = 0;
    loop->AddHook(FramePhase::PhysicsStep, [&] { ++steps; });
    struct Case {
        double frameSeconds;
        int expectedSteps;
    };
    // Accumulated: 0.005, 0.035 (1 step, 0.015 left), 0.015+0.05=0.065 (3 steps, 0.005 left),
    // 0.005+0.015=0.02 (exactly one step), then a stall that hits the cap of 8.
    const Case cases[] = {{0.005, 0}, {0.030, 1}, {0.050, 3}, {0.015, 1}, {1.0, 8}, {0.0, 0}};
    // The cases share one loop and each starts from the time the previous one left over, so their
    // order matters.
    for (const auto& c : cases) {
        steps = 0;
        clock->SetNextFrameSeconds(c.frameSeconds);
        loop->RunFrame();
        EXPECT_EQ(steps, c.expectedSteps) << "frame of " << c.frameSeconds << " s";
        EXPECT_EQ(loop->LastFixedSteps(), c.expectedSteps);
    }
    EXPECT_DOUBLE_EQ(loop->FixedAccumulator(), 0.0);  // the stall's surplus is dropped, not carried
}

TEST_F(LoopFixture, TimeScaleSlowsScaledTimeAndFixedStepsOnly) {
    int steps = 0;
    float fixedDelta = 0.0f;
    loop->AddHook(FramePhase::FixedUpdate, [&] {
        ++steps;
        // Sampled inside the phase, because deltaTime reads differently once the frame is over.
        fixedDelta = Time::deltaTime;
    });
    Time::timeScale = 0.5f;
    for (int i = 0; i < 60; ++i) loop->RunFrame();
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-9);
    EXPECT_NEAR(Time::time, 0.5, 1e-5);
    // 60 frames of 1/60 s at half scale make 0.5 s of scaled time, and 0.5 / 0.02 = 25.
    EXPECT_EQ(steps, 25);
    EXPECT_FLOAT_EQ(fixedDelta, 0.02f);  // deltaTime reads the fixed step inside fixed phases
    EXPECT_NEAR(Time::deltaTime, 0.5f / 60.0f, 1e-6);
    EXPECT_EQ(Time::frameCount, 60);

    Time::timeScale = 0.0f;
    steps = 0;
    loop->RunFrame();
    // At scale 0 a frame adds nothing to the accumulator, so no step comes due.
    EXPECT_EQ(steps, 0);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.0f);
}

TEST_F(LoopFixture, SixtySimulatedFramesAreOneSecondAndFiftySteps) {
    int steps = 0;
    loop->AddHook(FramePhase::PhysicsStep, [&] { ++steps; });
    for (int i = 0; i < 600; ++i) loop->RunFrame();
    // 600 frames at 60 per second are 10 s, and 10 / 0.02 = 500: rounding must not cost a step.
    EXPECT_EQ(steps, 500);
    EXPECT_NEAR(Time::realtimeSinceStartup, 10.0, 1e-9);
}

TEST_F(LoopFixture, HooksRunByOrderAndRemovalTakesEffectAtOnce) {
    std::vector<int> order;
    Engine::HookHandle late;
    // The last argument is the order, lowest first: -5 runs before 10 and 20 although it is added
    // after this one.
    loop->AddHook(FramePhase::Update, [&] { order.push_back(2); }, 10);
    loop->AddHook(FramePhase::Update, [&] {
        order.push_back(1);
        loop->RemoveHook(late);  // removed mid-phase: does not run even later this frame
        loop->AddHook(FramePhase::Update, [&] { order.push_back(9); }, -100);  // waits for the next frame
    }, -5);
    // Assigned after the lambda that captures it, but before a frame runs and the lambda reads it.
    late = loop->AddHook(FramePhase::Update, [&] { order.push_back(3); }, 20);
    loop->RunFrame();
    // 3 was removed before its turn, and 9 was added during the phase, so it is left out although
    // -100 sorts ahead of the others.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    loop->RemoveHook(late);
    loop->RunFrame();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 9);  // the hook added last frame sorts first by its order
}

TEST_F(LoopFixture, WorkPostedFromAnotherThreadRunsOnTheMainThreadNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool ran = false;
    std::thread worker([&] { loop->Queue().Post([&] { ranOn = std::this_thread::get_id(); ran = true; }); });
    // After the join the post has certainly happened, so ran still being false shows that Post
    // only queues the work.
    worker.join();
    EXPECT_FALSE(ran);
    loop->RunFrame();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, mainThread);

    // A continuation that posts again runs one frame later, not in the same drain.
    int depth = 0;
    loop->Queue().Post([&] { ++depth; loop->Queue().Post([&] { ++depth; }); });
    loop->RunFrame();
    EXPECT_EQ(depth, 1);
    loop->RunFrame();
    EXPECT_EQ(depth, 2);
}

TEST_F(LoopFixture, QuitEndsTheRun) {
    int frames = 0;
    loop->AddHook(FramePhase::Update, [&] {
        if (++frames == 5) loop->Quit();
    });
    loop->Run();
    EXPECT_EQ(frames, 5);
    // Quit lasts: a further RunFrame reports that the loop is over.
    EXPECT_FALSE(loop->RunFrame());
}

TEST_F(LoopFixture, ATaskThatDrainsTheQueueAgainDefersInsteadOfRunningTwice) {
    std::vector<int> order;
    loop->Queue().Post([&] {
        order.push_back(1);
        loop->Queue().Post([&] { order.push_back(3); });
        EXPECT_EQ(loop->Queue().Drain(), 0u);  // re-entrant drain: nothing runs now
    });
    loop->Queue().Post([&] { order.push_back(2); });
    loop->RunFrame();
    // 2 was queued before the frame and still runs in it, while 3, posted by a running task, waits
    // for the next one.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    loop->RunFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Windowed pacing: a fixed rate stays as set; following the target frame
// rate takes each new value (the game's loading state sets 30 while running).
TEST(RealClock, PacingFollowsTheTargetFrameRateWhenAskedTo) {
    // The target frame rate is global, so the old value is put back at the end.
    const int saved = Engine::Time::targetFrameRate;
    Engine::RealClock clock;
    clock.SetPacing(60);
    Engine::Time::targetFrameRate = 30;
    EXPECT_EQ(clock.Pacing(), 60);
    clock.FollowTargetFrameRate();
    EXPECT_EQ(clock.Pacing(), 30);
    Engine::Time::targetFrameRate = -1;
    EXPECT_EQ(clock.Pacing(), -1);
    // Setting a fixed rate also ends the following of the target.
    clock.SetPacing(45);
    EXPECT_EQ(clock.Pacing(), 45);
    Engine::Time::targetFrameRate = saved;
}
