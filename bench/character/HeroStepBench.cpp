// One physics step of the shipped hero with its modules' per-step work: the
// rig's torso sync and speed clamp, the joint targets from the animated copy,
// the balance mode's work, the animator, the contact sensors and the world's
// step. Arguments: the pose (0 standing on the stabiliser, 1 crouched on it,
// 2 standing on the upright torque). Heap allocations per step are counted
// (global operator new and Bullet's aligned allocator).
#include <benchmark/benchmark.h>
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

#include "game/character/AnimationModule.h"
#include "game/character/PhysicsModule.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/HeroWorld.h"

namespace {

std::atomic<long> g_bulletAllocations{0};
void* CountingBulletAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingBulletFree(void* p) { std::free(p); }

void BM_HeroStep(benchmark::State& state) {
    btAlignedAllocSetCustom(CountingBulletAlloc, CountingBulletFree);
    TestSupport::HeroWorld world{RAGFLIP_ASSETS_DIR};
    if (!world.Ready()) {
        state.SkipWithError("the hero did not load");
        return;
    }
    const int pose = static_cast<int>(state.range(0));
    world.Frames(5);
    if (pose == 1) world.animation->PlaySitAnimation(true);
    if (pose == 2) world.balance->SetBalanceMode(ActiveRagdoll::BALANCE_MODE::UPRIGHT_TORQUE);
    world.Frames(100);  // into the pose, every list at its size

    const long heapBefore = TestSupport::HeapAllocations();
    const long bulletBefore = g_bulletAllocations.load();
    long steps = 0;
    for (auto _ : state) {
        world.Frames(1);  // one fixed step per frame at 50 Hz
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(TestSupport::HeapAllocations() - heapBefore) / steps;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(g_bulletAllocations.load() - bulletBefore) / steps;
    state.SetLabel(pose == 0 ? "standing, stabiliser" : pose == 1 ? "crouched, stabiliser" : "standing, upright torque");
}

}  // namespace

BENCHMARK(BM_HeroStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_MAIN();
