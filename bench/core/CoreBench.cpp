/*
 * Times two frames of the engine's loop, one under a steady load and one with nothing added to it,
 * so the second shows the loop's own share of the first.
 */
#include <benchmark/benchmark.h>

#include "SteadyStateFrame.h"

// One steady-state frame: 1,000 running tweens, 100 waiting routines,
// 100 event dispatches (see SteadyStateFrame.h).
static void BM_SteadyStateFrame(benchmark::State& state) {
    SteadyStateFrame scene;
    // These 120 untimed frames keep the scene's start-up work out of the measurement.
    for (int i = 0; i < 120; ++i) scene.loop->RunFrame();
    for (auto _ : state) {
        scene.loop->RunFrame();
        benchmark::DoNotOptimize(scene.values.data());
    }
    state.SetLabel("1000 tweens, 100 routines, 100 dispatches");
}
BENCHMARK(BM_SteadyStateFrame)->Unit(benchmark::kMicrosecond);

static void BM_EmptyFrame(benchmark::State& state) {
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    for (auto _ : state) loop.RunFrame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
