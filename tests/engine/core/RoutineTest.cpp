/*
 * Runs coroutine scripts on a frame loop with a simulated 60 fps clock and checks when each part
 * resumes. Starting a routine runs it at once up to its first wait; later parts run while the test
 * steps frames. Many scripts record name@frame marks in the fixture's log, so a single comparison
 * covers both order and timing. Other tests cover stopping by handle or owner, exceptions, and the
 * destruction of coroutine frames together with their loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "tests/support/FrameSteps.h"

using namespace Engine;

namespace {

struct RoutineFixture : ::testing::Test, TestSupport::FrameSteps {
    std::unique_ptr<FrameLoop> loop = std::make_unique<FrameLoop>(std::make_unique<SimulatedClock>(60.0));
    std::vector<std::string> log;

    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount)); }
};

// Sets a flag when destroyed, to see coroutine frames go away.
struct DestroyFlag {
    // The bool must outlive the coroutine frame, since the destructor writes through this pointer.
    bool* flag;
    ~DestroyFlag() { *flag = true; }
};

}  // namespace

TEST_F(RoutineFixture, ScriptRunsStraightThroughEveryKindOfWait) {
    bool ready = false;
    auto sub = [this]() -> Routine {
        Mark("sub start");
        co_await WaitFrame();
        Mark("sub end");
    };
    auto script = [&]() -> Routine {
        Mark("start");
        co_await WaitFrame();
        Mark("frame");
        co_await WaitSeconds(0.5f);  // 30 frames at 60 fps
        Mark("seconds");
        co_await WaitUntil([&] { return ready; });
        Mark("until");
        co_await WaitUntil([] { return true; });  // already true: no frame passes
        Mark("until already true");
        co_await WaitEndOfFrame();
        Mark("end of frame");
        // sub starts in the same EndOfFrame phase and runs to its own wait; the script goes on in
        // the frame in which sub finishes, 36.
        co_await sub();
        Mark("after sub");
    };
    Routines().Start(this, script);  // before the first frame: frameCount is 0
    Frames(31);
    ASSERT_EQ(log.back(), "seconds@31");
    // ready is still false for frames 32 to 34, so the routine stays parked; set afterwards, it is
    // seen in frame 35.
    Frames(3);
    ready = true;
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "frame@1", "seconds@31", "until@35", "until already true@35",
                                             "end of frame@35", "sub start@35", "sub end@36", "after sub@36"}));
    EXPECT_EQ(Routines().Count(), 0u);
}

TEST_F(RoutineFixture, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    int64_t scaledDone = -1, realDone = -1;
    Time::timeScale = 0.5f;
    Routines().Start([&]() -> Routine {
        // At scale 0.5 a frame adds 1/120 s of scaled time, so this takes 120 frames, against 60
        // for the real wait. The 130 frames run below leave some margin.
        co_await WaitSeconds(1.0f);
        scaledDone = Time::frameCount;
    });
    Routines().Start([&]() -> Routine {
        co_await WaitRealSeconds(1.0f);
        realDone = Time::frameCount;
    });
    Frames(130);
    EXPECT_EQ(realDone, 60);
    EXPECT_EQ(scaledDone, 120);
    // This fixture has no TearDown to reset the global scale. EXPECT checks do not leave the test,
    // so this line is reached even when one fails.
    Time::timeScale = 1.0f;
}

TEST_F(RoutineFixture, WokenRoutinesResumeInStartOrderAndNewOnesWaitForTheNextFrame) {
    // Only the parameters live in the coroutine frame; the captured this is read through the
    // lambda object, so waiter must stay alive until its routines end, here in frame 2.
    auto waiter = [this](std::string name, bool spawn) -> Routine {
        Mark(name + " first");
        co_await WaitFrame();
        Mark(name + " woke");
        if (spawn) {
            // Started during the Routines phase: its first part runs now, the rest next frame.
            Routines().Start([this]() -> Routine {
                Mark("late first");
                co_await WaitFrame();
                Mark("late woke");
            });
        }
        co_await WaitFrame();
        Mark(name + " again");
    };
    // Arguments are copied into the coroutine frame, so the call result can be passed.
    Routines().Start(waiter("a", false));
    Routines().Start(waiter("b", true));
    Routines().Start(waiter("c", false));
    // Start runs the first part inside the call, which puts "late first" between "b woke" and "c
    // woke" in frame 1. In frame 2 that routine resumes last because it was started last.
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a first@0", "b first@0", "c first@0", "a woke@1", "b woke@1",
                                             "late first@1", "c woke@1", "a again@2", "b again@2", "c again@2",
                                             "late woke@2"}));
}

TEST_F(RoutineFixture, EndOfFrameWaitsResumeInTheSameFrameUnlessBegunThere) {
    Routines().Start([this]() -> Routine {
        co_await WaitFrame();
        co_await WaitEndOfFrame();  // armed in the Routines phase of frame 1
        Mark("eof");
        co_await WaitEndOfFrame();  // armed inside EndOfFrame: next frame
        Mark("eof again");
    });
    bool ranLate = false;
    loop->AddHook(FramePhase::LateUpdate, [&] { ranLate = true; });
    Frames(2);
    EXPECT_TRUE(ranLate);
    EXPECT_EQ(log, (std::vector<std::string>{"eof@1", "eof again@2"}));
}

TEST_F(RoutineFixture, StoppingFromInsideAnotherRoutineIsSafe) {
    RoutineHandle victim, self, parent;
    bool victimFrameGone = false;
    victim = Routines().Start([&]() -> Routine {
        // The loop below never ends by itself, so the flag can only be set by the suspended frame
        // being destroyed.
        DestroyFlag flag{&victimFrameGone};
        for (;;) {
            co_await WaitFrame();
            Mark("victim");
        }
    });
    // Started after the victim, so it runs after it in a frame; it stops the victim and itself.
    self = Routines().Start([&]() -> Routine {
        // Needed before self is used: the first part runs inside Start, before its return value
        // has been assigned to self.
        co_await WaitFrame();
        Routines().Stop(victim);
        Routines().Stop(self);
        Mark("self after stop");  // still on the stack: runs until its next wait
        co_await WaitFrame();
        Mark("self never");
    });
    // A routine that starts a child which stops its parent while the parent is running.
    int parentOwner = 0;
    parent = Routines().Start(&parentOwner, [&]() -> Routine {
        Routines().Start([&]() -> Routine {
            // Runs inside the parent's first part, before parent is assigned, so it stops by owner
            // instead of by handle. The parent continues to its next wait and is not resumed from
            // there.
            Routines().StopAll(&parentOwner);
            co_return;
        });
        Mark("parent continues");
        co_await WaitFrame();
        Mark("parent never");
    });
    EXPECT_FALSE(Routines().IsRunning(parent));
    Frames(3);
    EXPECT_TRUE(victimFrameGone);
    EXPECT_FALSE(Routines().IsRunning(victim));
    EXPECT_FALSE(Routines().IsRunning(self));
    EXPECT_EQ(log, (std::vector<std::string>{"parent continues@0", "victim@1", "self after stop@1"}));
    EXPECT_EQ(Routines().Count(), 0u);
}

TEST_F(RoutineFixture, StopAllEndsOnlyTheOwnersRoutinesAndTheirSubRoutines) {
    int ownerA = 0, ownerB = 0;
    bool subGone = false;
    auto sub = [&]() -> Routine {
        DestroyFlag flag{&subGone};
        co_await WaitSeconds(100.0f);
    };
    // Only outer is started with an owner; the stop reaches sub because outer is waiting on it.
    auto outer = [&]() -> Routine { co_await sub(); };
    auto a1 = Routines().Start(&ownerA, outer);
    auto a2 = Routines().Start(&ownerA, [&]() -> Routine { co_await WaitFrame(); });
    auto b = Routines().Start(&ownerB, [&]() -> Routine { co_await WaitSeconds(100.0f); });
    Routines().StopAll(&ownerA);
    EXPECT_TRUE(subGone);
    EXPECT_FALSE(Routines().IsRunning(a1));
    EXPECT_FALSE(Routines().IsRunning(a2));
    EXPECT_TRUE(Routines().IsRunning(b));
    Routines().Stop(RoutineHandle{});  // empty and unknown handles are ignored
    Routines().Stop(RoutineHandle{9999});
    EXPECT_EQ(Routines().Count(), 1u);
}

TEST_F(RoutineFixture, AnExceptionEndsTheWholeRoutineWithALoggedError) {
    // Must exist before the frames run, because the error is logged in frame 1, when failing
    // resumes and throws.
    LogCapture capture;
    bool parentResumed = false;
    auto failing = []() -> Routine {
        co_await WaitFrame();
        throw std::runtime_error("boom");
    };
    auto handle = Routines().Start([&]() -> Routine {
        co_await failing();
        parentResumed = true;
    });
    Frames(2);
    EXPECT_FALSE(parentResumed);
    EXPECT_FALSE(Routines().IsRunning(handle));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine stopped by an exception: boom"));
}

TEST_F(RoutineFixture, EachLoopHasItsOwnRunnerAndDestroysItsRoutines) {
    bool frameGone = false;
    RoutineRunner* first = &Routines();
    Routines().Start([&]() -> Routine {
        DestroyFlag flag{&frameGone};
        co_await WaitSeconds(10.0f);
    });
    EXPECT_EQ(&Routines(), first);
    // Reset first: assigning the new loop directly would construct it while the old one still
    // existed.
    loop.reset();
    EXPECT_TRUE(frameGone);
    loop = std::make_unique<FrameLoop>(std::make_unique<SimulatedClock>(60.0));
    EXPECT_EQ(Routines().Count(), 0u);
}
