// One headless frame of the real program with level 5 in play: the bot
// jumping, falling and reviving through touches, the obstacles moving, the
// hero's physics, the panels. The program boots in-process and plays until
// the level has been started, then every iteration runs one frame. Reported:
// the median frame (microseconds of wall time), heap allocations per frame
// and how many of the measured frames allocated at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "tests/support/CountingAllocator.h"

namespace {

void BM_LevelFiveFrame(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "ragflip-bench-level5";
    std::filesystem::remove_all(data);
    App::AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.level = 5;
    options.dataDir = data.string();
    options.logLevel = Engine::LogLevel::Warning;
    options.assetsDir = RAGFLIP_ASSETS_DIR;
    {
        App::Application app(options);
        Engine::FrameLoop* loop = Engine::FrameLoop::Current();
        // Boot, the welcome pop-up, the menu's start, a few jumps.
        for (int i = 0; i < 900; ++i)
            if (!loop->RunFrame()) {
                state.SkipWithError("the run ended before the level was in play");
                return;
            }
        std::vector<double> micros;
        std::vector<long> made;
        micros.reserve(1 << 20);
        made.reserve(1 << 20);
        const long before = TestSupport::HeapAllocations();
        long frames = 0;
        for (auto _ : state) {
            const long allocationsBefore = TestSupport::HeapAllocations();
            const auto start = std::chrono::steady_clock::now();
            const bool more = loop->RunFrame();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            made.push_back(TestSupport::HeapAllocations() - allocationsBefore);
            ++frames;
            if (!more) {
                state.SkipWithError("the bot finished the level during the measurement");
                break;
            }
        }
        const long allocations = TestSupport::HeapAllocations() - before;
        if (!micros.empty()) {
            std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
            state.counters["median_us"] = micros[micros.size() / 2];
        }
        state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
        // Most frames are plain play; respawns and panel changes allocate.
        state.counters["frames_allocating"] = static_cast<double>(std::count_if(made.begin(), made.end(), [](long n) { return n > 0; }));
    }
    std::filesystem::remove_all(data);
}

}  // namespace

BENCHMARK(BM_LevelFiveFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK_MAIN();
