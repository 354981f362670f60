#include <benchmark/benchmark.h>

#include <vector>

#include "game/autoplay/BarSweep.h"
#include "game/autoplay/JumpPlanner.h"

// What the bot works out at each stand, on level 2's course (a gap, a step,
// two more gaps) as its scan sees it from the first platform.

namespace {

const std::vector<Game::Autoplay::CourseSpan> kCourse = {
    {-2.0f, 1.0f, 0.0f}, {1.35f, 3.35f, 0.0f}, {3.35f, 5.85f, 0.3f}, {6.2f, 10.2f, 0.3f}};

}  // namespace

// The planner's choices from 1 m before the first gap (four jumps deep).
static void BM_PlanChoices(benchmark::State& state) {
    const Game::Autoplay::JumpPlanner planner;
    for (auto _ : state) {
        auto choices = planner.Choices(kCourse, 0.0f, Game::Autoplay::JumpKind::Fresh, 1e9f);
        benchmark::DoNotOptimize(choices.data());
    }
}
BENCHMARK(BM_PlanChoices)->Unit(benchmark::kMicrosecond);

// The wait for a sweeping bar whose pass leaves no early take-off (the worst
// case: every wait within a pass is tried).
static void BM_ClearWait(benchmark::State& state) {
    const std::vector<Game::Autoplay::BarSweep> bars = {{{1.3f, 10.0f}, 2.0f, -135.0f, 45.0f}};
    Game::Autoplay::JumpWindow jump;
    jump.stand = {0.0f, 10.0f};
    jump.ground = 1.5;
    jump.flight = 0.85;
    jump.landFrom = jump.landTo = {0.0f, 11.0f};
    jump.landed = 2.2;
    for (auto _ : state) {
        auto wait = Game::Autoplay::ClearWait(bars, jump, 1.0 / 60.0);
        benchmark::DoNotOptimize(wait);
    }
}
BENCHMARK(BM_ClearWait)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
