// Evaluating animators: 50 hero-sized rigs (7 bone rotations and a position
// each, crossfades, exit times, triggers from game code, hooks) per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "tests/engine/anim/AnimatedCrowd.h"
#include "tests/support/CountingAllocator.h"


// One whole headless frame (the loop and the World included) with N animators.
static void BM_FrameWithAnimators(benchmark::State& state) {
    Engine::Log::SetLevel(Engine::LogLevel::Off);
    AnimTest::AnimatedCrowd crowd(static_cast<int>(state.range(0)));
    for (int i = 0; i < 200; ++i) crowd.Frame();
    const long before = TestSupport::HeapAllocations();
    for (auto _ : state) crowd.Frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
    state.counters["machines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithAnimators)->Arg(50)->Unit(benchmark::kMicrosecond);

// The evaluations alone: Update(dt) on each of the 50 animators.
static void BM_Evaluate50(benchmark::State& state) {
    Engine::Log::SetLevel(Engine::LogLevel::Off);
    AnimTest::AnimatedCrowd crowd(50);
    for (int i = 0; i < 200; ++i) crowd.Frame();
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < crowd.animators.size(); ++i) {
            long phase = (frame + static_cast<long>(i) * 7) % 90;
            if (phase == 0) crowd.Poke(*crowd.animators[i], crowd.sitHash);
            if (phase == 40) crowd.Poke(*crowd.animators[i], crowd.idleHash);
            crowd.animators[i]->Update(1.0f / 60.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Evaluate50)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
