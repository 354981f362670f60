/*
 * Times only the store's Save: the 50 writes before it run with the timer paused, and the store
 * lives in a folder named after the process and removed at the end.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// 50 changed keys of 2 KB each, flushed as one durable commit (WAL,
// synchronous=FULL) to a database in a fresh folder.
void BM_Flush50KeysOf2KB(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("ragflip-settings-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        auto store = Engine::Platform::OpenSettingsStore(dir);
        std::string value(2048, 'v');
        int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++round;
            for (int k = 0; k < 50; ++k) {
                // Changes each value from round to round: key 0 starts with 'b' in round 1 and 'c'
                // in round 2.
                value[0] = static_cast<char>('a' + (round + k) % 26);
                store->SetString("key" + std::to_string(k), value);
            }
            state.ResumeTiming();
            if (!store->Save()) state.SkipWithError("flush failed");
        }
        state.SetBytesProcessed(state.iterations() * 50 * 2048);
    }
    // The block above has closed the store by now.
    fs::remove_all(dir);
}
BENCHMARK(BM_Flush50KeysOf2KB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
