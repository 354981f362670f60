// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SteadyStateFrame.h"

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

TEST(SteadyStateAllocation, AFrameOfTweensRoutinesAndEventsAllocatesNothing) {
    SteadyStateFrame scene;
    // Warm-up: tweens start, routines settle into their waits, vectors reach their size.
    for (int i = 0; i < 120; ++i) scene.loop->RunFrame();
    ASSERT_EQ(Engine::Tweens().ActiveCount(), 1000u);
    ASSERT_EQ(Engine::Routines().Count(), 101u);  // 100 plus the timer

    const long before = g_allocations.load();
    const int resumesBefore = scene.resumes, receivedBefore = scene.received;
    for (int i = 0; i < 120; ++i) scene.loop->RunFrame();
    const long allocated = g_allocations.load() - before;

    EXPECT_EQ(allocated, 0) << "heap allocations in 120 steady-state frames";
    // The frames did the work: routines resumed, events and timers delivered.
    // 40 frame and 20 end-of-frame waiters a frame, 20 seconds waiters every 15 frames.
    EXPECT_EQ(scene.resumes - resumesBefore, 120 * 60 + 8 * 20);
    EXPECT_GE(scene.received - receivedBefore, 120 * 101);
}

TEST(SteadyStateAllocation, TheCounterSeesAllocations) {
    const long before = g_allocations.load();
    auto* p = new int(3);
    delete p;
    EXPECT_EQ(g_allocations.load() - before, 1);
}
