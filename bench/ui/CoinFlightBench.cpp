// The coin counters' fly effect with the shipped coin and effect assets: the
// cost of starting a ten-coin flight, and of one frame while it flies.
// Allocations are reported per iteration.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/input/Screen.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/FlyItemLogic.h"
#include "tests/support/CountingAllocator.h"

namespace {

namespace UI = Engine::UI;
using Movra::UI::FlyItemData;
using Movra::UI::FlyMultipleItemLogic;

struct CoinFlight {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Bench", 0);
    Engine::Assets assets{Engine::FindAssetsRoot(), &loop};
    std::shared_ptr<FlyMultipleItemLogic> logic;
    Movra::UI::TransformPool pool;
    FlyItemData data;
    double landed = 0.0;
    int completed = 0;

    bool Open() {
        Engine::Log::SetLevel(Engine::LogLevel::Warning);
        Engine::Screen::SetTestOverride({1080, 1920, {}, 420.0f, Engine::ScreenOrientation::Portrait});
        Engine::GameObject* root = UI::CreateUIObject("Canvas", nullptr);
        root->AddComponent<UI::Canvas>();
        root->AddComponent<UI::CanvasScaler>()->referenceResolution = {1080, 1920};
        auto coin = assets.LoadByName<Engine::TemplateAsset>("FlyingCoin");
        auto effect = assets.LoadByName<FlyMultipleItemLogic>("FlyCoinsLogic");
        for (int i = 0; i < 10 && !(coin.IsDone() && effect.IsDone()); ++i) loop.RunFrame();
        pool.m_proto = coin.Result();
        logic = effect.Result();
        pool.m_parent = root;
        data = FlyItemData{25.0, Engine::Vector3(900.0f, 1800.0f, 0.0f), Engine::Vector3(540.0f, 600.0f, 0.0f), &pool};
        return pool.m_proto && logic;
    }
    void Start() {
        logic->StartFlyItem(data, [this](double step) { landed += step; }, [this] { ++completed; });
    }
    ~CoinFlight() { Engine::Screen::ClearTestOverride(); }
};

void BM_StartFlyItem10Coins(benchmark::State& state) {
    CoinFlight flight;
    if (!flight.Open()) {
        state.SkipWithError("the coin or effect asset did not load");
        return;
    }
    flight.Start();  // warm-up: the pool makes its ten coins once
    flight.logic->Stop();
    const long before = TestSupport::HeapAllocations();
    for (auto _ : state) {
        flight.Start();
        state.PauseTiming();
        flight.logic->Stop();  // kills the flight, the coins go back to the pool
        state.ResumeTiming();
    }
    state.counters["coins_made"] = static_cast<double>(flight.pool.CreatedCount());
    state.counters["allocs/iter"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartFlyItem10Coins)->Unit(benchmark::kMicrosecond);

// One 60 fps frame (tweens, layout, end of frame) while ten coins are in the
// air; a new flight starts when one ends, outside the timing.
void BM_CoinFlightFrame(benchmark::State& state) {
    CoinFlight flight;
    if (!flight.Open()) {
        state.SkipWithError("the coin or effect asset did not load");
        return;
    }
    flight.Start();
    int frames = 0;
    while (flight.completed == 0 && frames < 600) {
        flight.loop.RunFrame();
        UI::Canvas::ForceUpdateCanvases();
        ++frames;
    }
    const long before = TestSupport::HeapAllocations();
    long startAllocs = 0;
    for (auto _ : state) {
        if (!Engine::Tweens().ActiveCount()) {  // the flight has ended
            state.PauseTiming();
            const long a = TestSupport::HeapAllocations();
            flight.Start();
            startAllocs += TestSupport::HeapAllocations() - a;
            state.ResumeTiming();
        }
        flight.loop.RunFrame();
        UI::Canvas::ForceUpdateCanvases();
    }
    state.counters["frames/flight"] = frames;
    state.counters["allocs/frame"] = static_cast<double>(TestSupport::HeapAllocations() - before - startAllocs) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoinFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
