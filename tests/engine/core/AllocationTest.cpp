// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SteadyStateFrame.h"
#include "tests/support/CountingAllocator.h"


TEST(SteadyStateAllocation, AFrameOfTweensRoutinesAndEventsAllocatesNothing) {
    SteadyStateFrame scene;
    // Warm-up: tweens start, routines settle into their waits, vectors reach their size.
    for (int i = 0; i < 120; ++i) scene.loop->RunFrame();
    ASSERT_EQ(Engine::Tweens().ActiveCount(), 1000u);
    ASSERT_EQ(Engine::Routines().Count(), 101u);  // 100 plus the timer

    const long before = TestSupport::HeapAllocations();
    const int resumesBefore = scene.resumes, receivedBefore = scene.received;
    for (int i = 0; i < 120; ++i) scene.loop->RunFrame();
    const long allocated = TestSupport::HeapAllocations() - before;

    EXPECT_EQ(allocated, 0) << "heap allocations in 120 steady-state frames";
    // The frames did the work: routines resumed, events and timers delivered.
    // 40 frame and 20 end-of-frame waiters a frame, 20 seconds waiters every 15 frames.
    EXPECT_EQ(scene.resumes - resumesBefore, 120 * 60 + 8 * 20);
    EXPECT_GE(scene.received - receivedBefore, 120 * 101);
}

TEST(SteadyStateAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    TestSupport::AllocateTwiceOutOfSight();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 2);
}
