/*
 * Exercises value notifications, the subscriptions that end them, and timers driven by a frame
 * loop. Callbacks append to local lists or counters, which the tests compare with the exact calls
 * expected. The notification tests run without a loop, because delivery happens inside the
 * SetValue or OnNext call itself. Timers fire only while frames are stepped, so their tests use a
 * fixture that owns a loop with a simulated clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Reactive.h"
#include "engine/core/Time.h"
#include "tests/support/FrameSteps.h"

using namespace Engine;

TEST(ReactiveProperty, SubscribeDeliversTheCurrentValueThenOnlyRealChanges) {
    ReactiveProperty<int> coins(5);
    std::vector<int> all, changes;
    Subscription a = coins.Subscribe([&](const int& v) { all.push_back(v); });
    Subscription b = coins.SubscribeSkipCurrent([&](const int& v) { changes.push_back(v); });
    coins.SetValue(5);  // same value: nobody hears it
    coins.SetValue(7);
    // Forcing skips the equality test, which gives the second 7 in both lists; the plain
    // SetValue(7) after it is dropped again.
    coins.SetValueAndForceNotify(7);
    coins.SetValue(7);
    EXPECT_EQ(coins.Value(), 7);
    EXPECT_EQ(all, (std::vector<int>{5, 7, 7}));
    EXPECT_EQ(changes, (std::vector<int>{7, 7}));

    a.Dispose();
    a.Dispose();  // twice is harmless
    coins.SetValue(8);
    EXPECT_EQ(all.back(), 7);
    EXPECT_EQ(changes.back(), 8);
}

TEST(ReactiveProperty, DispatchRunsOnASnapshotButSkipsSubscribersDisposedMeanwhile) {
    Subject<std::string> subject;
    std::vector<std::string> heard;
    // Declared before first because its callback captures both by reference; second gets its
    // subscription afterwards, but before any dispatch runs.
    Subscription late, second;
    Subscription first = subject.Subscribe([&](const std::string& v) {
        heard.push_back("first " + v);
        second.Dispose();  // disposed before its turn: not called any more
        // The Active check keeps the dispatch of "b" from subscribing a second time.
        if (!late.Active()) late = subject.Subscribe([&](const std::string& w) { heard.push_back("late " + w); });
    });
    second = subject.Subscribe([&](const std::string& v) { heard.push_back("second " + v); });
    subject.OnNext("a");  // the late subscriber joined during this dispatch: hears only the next
    subject.OnNext("b");
    EXPECT_EQ(heard, (std::vector<std::string>{"first a", "first b", "late b"}));
}

TEST(ReactiveProperty, SubscriptionsOutlivingTheSourceDisposeHarmlessly) {
    Subscription sub;
    {
        ReactiveProperty<float> value(1.0f);
        sub = value.Subscribe([](const float&) {});
        EXPECT_TRUE(value.HasObservers());
    }
    sub.Dispose();
    EXPECT_FALSE(sub.Active());
}

TEST(CompositeSubscription, DisposeEndsAllAndLaterAddsAtOnceWhileClearKeepsAccepting) {
    Subject<int> subject;
    int calls = 0;
    CompositeSubscription bag;
    bag.Add(subject.Subscribe([&](const int&) { ++calls; }));
    bag += subject.Subscribe([&](const int&) { ++calls; });
    subject.OnNext(1);
    EXPECT_EQ(calls, 2);

    // Clear drops both subscriptions, so the next OnNext leaves calls at 2, yet the bag still
    // takes the one added below and calls reaches 3.
    bag.Clear();
    subject.OnNext(1);
    EXPECT_EQ(calls, 2);
    bag.Add(subject.Subscribe([&](const int&) { ++calls; }));
    subject.OnNext(1);
    EXPECT_EQ(calls, 3);

    bag.Dispose();
    bag.Add(subject.Subscribe([&](const int&) { ++calls; }));  // disposed on arrival
    subject.OnNext(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(bag.Count(), 0u);
    EXPECT_FALSE(subject.HasObservers());
}

namespace {
struct TimerFixture : ::testing::Test, TestSupport::FrameSteps {
    SimulatedClock* clock = nullptr;
    std::unique_ptr<FrameLoop> loop;
    void SetUp() override {
        auto c = std::make_unique<SimulatedClock>(10.0);  // 0.1 s frames keep the arithmetic plain
        clock = c.get();
        loop = std::make_unique<FrameLoop>(std::move(c));
    }
    // The time scale is global: the half-speed test would otherwise slow the tests that follow.
    void TearDown() override { Time::timeScale = 1.0f; }
};
}  // namespace

TEST_F(TimerFixture, AfterFiresOnceOnItsClockAndEveryRepeatsWithoutDrift) {
    std::vector<int64_t> scaled, real, every;
    Time::timeScale = 0.5f;
    // At scale 0.5 a 0.1 s frame adds 0.05 s of scaled time, so 0.5 s takes 10 frames; the
    // real-time timer below needs 5.
    Subscription a = Timers::After(0.5f, [&] { scaled.push_back(Time::frameCount); });
    Subscription b = Timers::After(0.5f, [&] { real.push_back(Time::frameCount); }, TimeKind::Real);
    Subscription c = Timers::Every(0.25f, [&] { every.push_back(Time::frameCount); }, TimeKind::Real);
    Frames(20);
    EXPECT_EQ(scaled, (std::vector<int64_t>{10}));
    EXPECT_EQ(real, (std::vector<int64_t>{5}));
    // Due at 0.25, 0.5, 0.75 ...: with 0.1 s frames they land on frames 3, 5, 8, 10, 13, 15, 18, 20.
    EXPECT_EQ(every, (std::vector<int64_t>{3, 5, 8, 10, 13, 15, 18, 20}));
}

TEST_F(TimerFixture, DisposingCancelsAndAZeroTimerWaitsForTheNextFrame) {
    int fired = 0;
    Subscription cancelled = Timers::After(0.3f, [&] { ++fired; });
    // Adds 10 rather than 1, so the total shows which timer fired: 10 means only this one.
    Subscription zero = Timers::After(0.0f, [&] { fired += 10; });
    EXPECT_EQ(fired, 0);
    Frames(1);
    EXPECT_EQ(fired, 10);
    cancelled.Dispose();
    // Declared apart from its assignment so that the callback can capture it by reference; by the
    // time the timer fires it holds the subscription.
    Subscription self;
    int selfCalls = 0;
    self = Timers::Every(0.1f, [&] {
        ++selfCalls;
        self.Dispose();  // from inside its own callback
    });
    Frames(10);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(selfCalls, 1);

    Subscription orphan = Timers::Every(1.0f, [] {});
    loop.reset();  // the loop goes first; disposing afterwards must be harmless
    orphan.Dispose();
}
