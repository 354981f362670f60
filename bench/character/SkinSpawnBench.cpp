// A hero made anew from a cached skin, as every level start, revive and equip
// does: the skin controller instantiates the template through the level
// scope's container (every component injected), places it at the start
// point and cuts off the old hero; then one frame with the new hero's first
// physics step (and the old one's destruction at its end). Arguments: the
// skin (0 classic, 1 astronaut: an accessory more).
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/character/PlayerController.h"
#include "game/character/SkinController.h"
#include "game/meta/Shop/CategoryType.h"
#include "tests/support/HeroScope.h"

namespace {

void BM_SpawnCachedSkin(benchmark::State& state) {
    TestSupport::HeroScope scope{RAGFLIP_ASSETS_DIR};
    const char* skin = state.range(0) == 0 ? "classic" : "astronaut";
    if (!scope.skins) {
        state.SkipWithError("the hero's scope did not build");
        return;
    }
    scope.skins->OnSkinChanged(Game::Shop::Data::CategoryType::Character, skin);  // loads and caches it
    scope.Frames(2);
    double spawnSeconds = 0.0, frameSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scope.skins->OnSkinChanged(Game::Shop::Data::CategoryType::Character, skin);
        const auto spawned = std::chrono::steady_clock::now();
        scope.Frames(1);
        const auto stepped = std::chrono::steady_clock::now();
        spawnSeconds += std::chrono::duration<double>(spawned - start).count();
        frameSeconds += std::chrono::duration<double>(stepped - spawned).count();
        if (!scope.skins->GetPlayerController()) state.SkipWithError("no hero");
    }
    state.counters["spawn_us"] = benchmark::Counter(spawnSeconds * 1e6 / state.iterations());
    state.counters["first_frame_us"] = benchmark::Counter(frameSeconds * 1e6 / state.iterations());
    state.SetLabel(skin);
}
BENCHMARK(BM_SpawnCachedSkin)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
