// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CountingAllocator.h"

using Engine::GameObject;
namespace UI = Engine::UI;

namespace {

TEST(UiAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    TestSupport::AllocateTwiceOutOfSight();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 2);
}

// A HUD whose counter (a long text measured by its row) changes every frame
// beside a panel that slides, and a menu canvas that never changes: once
// warmed up, laying out, drawing and hit-testing allocate nothing, whether a
// canvas is laid out again or kept.
struct Hud : TestSupport::UiFixture {};

TEST_F(Hud, FramesThatChangeOrKeepLayoutsAllocateNothing) {
    UI::Canvas* hud = MakeCanvas("Hud", 0, {1080, 1920});
    GameObject* row = UI::CreateUIObject("Row", hud->GetGameObject());
    Box(row, {540, 1800}, {1000, 100});
    auto* layout = row->AddComponent<UI::HorizontalLayoutGroup>();
    layout->childControlWidth = true;
    auto* counter = UI::CreateUIObject("Counter", row)->AddComponent<UI::Text>();
    ImageAt("Coin", row, {0, 0}, {80, 80});
    UI::Image* panel = ImageAt("Panel", hud->GetGameObject(), {540, 600}, {800, 400});
    UI::Canvas* menu = MakeCanvas("Menu", 1);
    for (int i = 0; i < 20; ++i) ImageAt("Item", menu->GetGameObject(), {50.0f + 10 * i, 100}, {40, 40});

    UI::DrawList list;
    std::vector<UI::RaycastResult> hits;
    std::string text;
    const auto frame = [&](int i) {
        text = "Coins collected so far: " + std::to_string(100000 + i);  // built outside the measured span
        const long before = TestSupport::HeapAllocations();
        counter->text = text;
        panel->GetRectTransform()->anchoredPosition.x = 540.0f + static_cast<float>(i % 50);
        UI::BuildDrawList(list);
        UI::RaycastAll({270, 300}, hits);
        return TestSupport::HeapAllocations() - before;
    };
    for (int i = 0; i < 3; ++i) frame(i);  // storage grows once
    long made = 0;
    for (int i = 3; i < 60; ++i) made += frame(i);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(list.items.empty());
}

}  // namespace
