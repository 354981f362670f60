// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/anim/AnimatedCrowd.h"

namespace {
std::atomic<long> g_allocations{0};
}

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(AnimatorAllocation, SteadyStateFramesOfFiftyStateMachinesAllocateNothing) {
    AnimTest::AnimatedCrowd crowd(50);
    // Warm-up: first states entered, bindings resolved, every state and crossfade visited.
    for (int i = 0; i < 200; ++i) crowd.Frame();

    const long before = g_allocations.load();
    const long callsBefore = crowd.counter->calls, entersBefore = crowd.counter->enters;
    for (int i = 0; i < 180; ++i) crowd.Frame();
    EXPECT_EQ(g_allocations.load() - before, 0) << "heap allocations in 180 steady-state frames";
    // The frames did the work: at least one hook per machine per frame.
    EXPECT_GE(crowd.counter->calls - callsBefore, 180L * 50);
    // Each rig passes sit, rotate and idle (with crossfades) twice in 180 frames.
    EXPECT_EQ(crowd.counter->enters - entersBefore, 2L * 3 * 50);
}

TEST(AnimatorAllocation, TheCounterSeesAllocations) {
    const long before = g_allocations.load();
    auto* p = new int(3);
    delete p;
    EXPECT_EQ(g_allocations.load() - before, 1);
}
