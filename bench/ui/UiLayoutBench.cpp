// The UI layout pass, draw list and a raycast for a 200-element screen (20
// rows with a horizontal layout, each a background and 9 cells, half of them
// text). The pass runs on an unchanged screen (what most frames are) and with
// one element moved before every pass. Allocation counts are reported per
// iteration: steady state is 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/Screen.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/CountingAllocator.h"


namespace {

namespace UI = Engine::UI;

// Fixture that builds the whole screen in its constructor, so a benchmark creates one before its
// timing loop. Members initialise in declaration order, which matters here: the world takes a
// reference to the loop, and both must exist before the constructor body makes objects. The
// destructor clears the screen override so that the next benchmark starts without it.
struct Screen200 {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Bench", 0);
    int elements = 0;

    Engine::UI::RectTransform* moving = nullptr;  // the first row

    Screen200() {
        Engine::Screen::SetTestOverride({1080, 2400, {}, 420.0f, Engine::ScreenOrientation::Portrait});
        Engine::GameObject* root = UI::CreateUIObject("Canvas", nullptr);
        root->AddComponent<UI::Canvas>();
        auto* scaler = root->AddComponent<UI::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        // Rows sit 90 units apart and are 80 high, which leaves a gap of 10. Row 19 starts at
        // -1710 and ends at -1790, still within the reference height of 1920.
        for (int row = 0; row < 20; ++row) {
            Engine::GameObject* r = UI::CreateUIObject("Row", root);
            auto* rect = r->GetComponent<UI::RectTransform>();
            rect->anchorMin = {0.0f, 1.0f};
            rect->anchorMax = {1.0f, 1.0f};
            rect->pivot = {0.5f, 1.0f};
            rect->anchoredPosition = {0.0f, -90.0f * static_cast<float>(row)};
            rect->sizeDelta = {-40.0f, 80.0f};
            r->AddComponent<UI::Image>();
            auto* layout = r->AddComponent<UI::HorizontalLayoutGroup>();
            layout->spacing = 4;
            layout->childControlWidth = true;
            if (!moving) moving = rect;
            ++elements;
            // Ten elements per row, the row itself plus nine cells, give the 200 in total. The
            // even cells 0, 2, 4, 6 and 8 are text and the other four are images, so the screen
            // holds 100 texts and 100 images, row backgrounds included.
            for (int cell = 0; cell < 9; ++cell) {
                Engine::GameObject* c = UI::CreateUIObject("Cell", r);
                c->GetComponent<UI::RectTransform>()->sizeDelta = {80, 60};
                if (cell % 2 == 0) {
                    auto* text = c->AddComponent<UI::Text>();
                    text->text = "1234";
                    text->fontSize = 30;
                } else {
                    c->AddComponent<UI::Image>()->sprite.name = "coin";
                }
                ++elements;
            }
        }
    }
    ~Screen200() { Engine::Screen::ClearTestOverride(); }
};

void BM_UiLayoutPass200(benchmark::State& state) {
    Screen200 ui;
    UI::Canvas::ForceUpdateCanvases();  // warm-up: storage grows once
    // The count is read after the warm-up pass, so the allocations of building the screen and of
    // the first layout stay out of the reported figure.
    const long before = TestSupport::HeapAllocations();
    for (auto _ : state) UI::Canvas::ForceUpdateCanvases();
    state.counters["elements"] = ui.elements;
    state.counters["allocs/iter"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiLayoutPass200);

void BM_UiLayoutPass200Changed(benchmark::State& state) {
    Screen200 ui;
    UI::Canvas::ForceUpdateCanvases();
    const long before = TestSupport::HeapAllocations();
    float x = 0.0f;
    for (auto _ : state) {
        // Steps through 1, 2, up to 11, then back to 0. Two passes in a row therefore see
        // different positions, so no iteration runs on an unchanged screen.
        x = x > 10.0f ? 0.0f : x + 1.0f;
        ui.moving->anchoredPosition.x = x;
        UI::Canvas::ForceUpdateCanvases();
    }
    state.counters["elements"] = ui.elements;
    state.counters["allocs/iter"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiLayoutPass200Changed);

void BM_UiDrawList200(benchmark::State& state) {
    Screen200 ui;
    UI::DrawList list;
    // The list is reused across iterations, and this first build lets its storage grow before the
    // allocation count is taken. A list created inside the loop would report that growth in every
    // iteration.
    UI::BuildDrawList(list);
    const long before = TestSupport::HeapAllocations();
    for (auto _ : state) {
        UI::BuildDrawList(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["allocs/iter"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiDrawList200);

void BM_UiRaycast200(benchmark::State& state) {
    Screen200 ui;
    std::vector<UI::RaycastResult> hits;
    // The point is the middle of the 1080 wide screen, 50 below its full height of 2400. As with
    // the draw list, this first call fills the reused vector before allocations are counted.
    UI::RaycastAll({540, 2350}, hits);
    const long before = TestSupport::HeapAllocations();
    for (auto _ : state) {
        UI::RaycastAll({540, 2350}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
    state.counters["allocs/iter"] =
        static_cast<double>(TestSupport::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiRaycast200);

}  // namespace

BENCHMARK_MAIN();
