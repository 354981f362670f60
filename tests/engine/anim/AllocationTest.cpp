// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/anim/AnimatedCrowd.h"
#include "tests/support/CountingAllocator.h"


TEST(AnimatorAllocation, SteadyStateFramesOfFiftyStateMachinesAllocateNothing) {
    AnimTest::AnimatedCrowd crowd(50);
    // Warm-up: first states entered, bindings resolved, every state and crossfade visited.
    for (int i = 0; i < 200; ++i) crowd.Frame();

    const long before = TestSupport::HeapAllocations();
    const long callsBefore = crowd.counter->calls, entersBefore = crowd.counter->enters;
    for (int i = 0; i < 180; ++i) crowd.Frame();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "heap allocations in 180 steady-state frames";
    // The frames did the work: at least one hook per machine per frame.
    EXPECT_GE(crowd.counter->calls - callsBefore, 180L * 50);
    // Each rig passes sit, rotate and idle (with crossfades) twice in 180 frames.
    EXPECT_EQ(crowd.counter->enters - entersBefore, 2L * 3 * 50);
}

TEST(AnimatorAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    TestSupport::AllocateTwiceOutOfSight();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 2);
}
