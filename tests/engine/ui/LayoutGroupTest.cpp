#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
namespace UI = Engine::UI;

namespace {

// A 500x100 row at the canvas origin with padding 10 on every side and spacing
// 5; children 100x40, 50x40 and 150x40. Inner area: x 10..490, y 10..90.
struct Row : TestSupport::UiFixture {
    UI::Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* row = UI::CreateUIObject("Row", canvas->GetGameObject());
    UI::HorizontalLayoutGroup* group = row->AddComponent<UI::HorizontalLayoutGroup>();
    std::vector<UI::RectTransform*> children;

    Row() {
        auto* r = row->GetComponent<UI::RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = Vector2(0.0f);
        r->sizeDelta = {500, 100};
        group->padding = {10, 10, 10, 10};
        group->spacing = 5;
        for (float w : {100.0f, 50.0f, 150.0f}) {
            GameObject* child = UI::CreateUIObject("Child", row);
            auto* rect = child->GetComponent<UI::RectTransform>();
            rect->sizeDelta = {w, 40};
            children.push_back(rect);
        }
    }
    std::vector<std::string> Rects() {
        UI::LayoutRebuilder::ForceRebuildLayoutImmediate(row->GetComponent<UI::RectTransform>());
        std::vector<std::string> out;
        for (auto* c : children)
            if (c->GetGameObject()->ActiveSelf()) out.push_back(TestSupport::Str(c->CanvasRect()));
        return out;
    }
};

struct RowCase {
    const char* name;
    std::function<void(Row&)> setup;
    std::vector<std::string> expected;  // children's canvas rectangles
};

class RowLayout : public Row, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowLayout, PlacesChildren) {
    GetParam().setup(*this);
    EXPECT_EQ(Rects(), GetParam().expected);
    EXPECT_EQ(Rects(), GetParam().expected);  // a second pass changes nothing
}

using Rects = std::vector<std::string>;
using TestSupport::Str;

INSTANTIATE_TEST_SUITE_P(
    Ui, RowLayout,
    ::testing::Values(
        RowCase{"UpperLeftNoExpand",
                [](Row& r) { r.group->childForceExpandWidth = r.group->childForceExpandHeight = false; },
                Rects{Str({10, 50, 100, 40}), Str({115, 50, 50, 40}), Str({170, 50, 150, 40})}},
        // 310 wide in 480: 170 spare, half of it before the row; vertically centred.
        RowCase{"MiddleCenterNoExpand",
                [](Row& r) {
                    r.group->childForceExpandWidth = false;
                    r.group->childAlignment = UI::TextAnchor::MiddleCenter;
                },
                Rects{Str({95, 30, 100, 40}), Str({200, 30, 50, 40}), Str({255, 30, 150, 40})}},
        // Spare width widens slots (170 / 3 each); children keep their size at the slot's left.
        RowCase{"ExpandSlotsOnly", [](Row& r) { r.group->childForceExpandWidth = true; },
                Rects{Str({10, 50, 100, 40}), Str({10 + 100 + 170.0f / 3 + 5, 50, 50, 40}),
                      Str({10 + 150 + 2 * 170.0f / 3 + 10, 50, 150, 40})}},
        // Same slots, children centred inside them.
        RowCase{"ExpandSlotsCentred",
                [](Row& r) { r.group->childAlignment = UI::TextAnchor::LowerCenter; },
                Rects{Str({10 + 170.0f / 6, 10, 100, 40}), Str({115 + 170.0f / 3 + 170.0f / 6, 10, 50, 40}),
                      Str({170 + 2 * 170.0f / 3 + 170.0f / 6, 10, 150, 40})}},
        RowCase{"ControlAndExpandBoth",
                [](Row& r) { r.group->childControlWidth = r.group->childControlHeight = true; },
                Rects{Str({10, 10, 100 + 170.0f / 3, 80}), Str({115 + 170.0f / 3, 10, 50 + 170.0f / 3, 80}),
                      Str({170 + 2 * 170.0f / 3, 10, 150 + 170.0f / 3, 80})}},
        // With control and no expansion a Text child takes its text's width (5 chars x 0.5 x 40).
        RowCase{"TextPreferredWidth",
                [](Row& r) {
                    r.group->childControlWidth = true;
                    r.group->childForceExpandWidth = r.group->childForceExpandHeight = false;
                    auto* text = r.children[1]->GetGameObject()->AddComponent<UI::Text>();
                    text->text = "Coins";
                    text->fontSize = 40;
                },
                Rects{Str({10, 50, 100, 40}), Str({115, 50, 100, 40}), Str({220, 50, 150, 40})}},
        RowCase{"InactiveChildTakesNoSpace",
                [](Row& r) {
                    r.group->childForceExpandWidth = false;
                    r.children[0]->GetGameObject()->SetActive(false);
                },
                Rects{Str({10, 50, 50, 40}), Str({65, 50, 150, 40})}},
        // Too wide for the row: laid out from the left edge, overflowing on the right.
        RowCase{"Overflow",
                [](Row& r) {
                    r.group->childAlignment = UI::TextAnchor::UpperRight;
                    r.children[2]->sizeDelta.x = 400;
                },
                Rects{Str({10, 50, 100, 40}), Str({115, 50, 50, 40}), Str({170, 50, 400, 40})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Row, ForceRebuildPlacesANewChildAtOnce) {
    group->childForceExpandWidth = false;
    GameObject* extra = UI::CreateUIObject("Extra", row);
    auto* rect = extra->GetComponent<UI::RectTransform>();
    rect->sizeDelta = {20, 40};
    UI::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    EXPECT_EQ(Str(rect->CanvasRect()), Str({325, 50, 20, 40}));
    // The group drives the child: anchors at its upper-left corner.
    EXPECT_EQ(rect->anchorMin, Vector2(0, 1));
    EXPECT_EQ(rect->anchorMax, Vector2(0, 1));
    // Frames keep it there.
    Frames(2);
    UI::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Str(rect->CanvasRect()), Str({325, 50, 20, 40}));
}

}  // namespace
