// The layout pass keeps a canvas's last layout while nothing it reads has
// changed, and lays out again exactly the canvases a change touches. The
// picture after every change must equal the one a forced full layout draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/PropertyBinder.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutPass.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::GameObject;
using Engine::Vector2;
namespace UI = Engine::UI;

namespace {

// Metrics twice as wide as the default: installing them changes measured texts.
struct WideMetrics final : UI::IFontMetrics {
    // Twice the default advance, so a text that a layout group measures gets another width without
    // any change to the text itself.
    float Width(std::string_view text, float size, std::string_view font) const override {
        return 2.0f * UI::FixedAdvanceFontMetrics().Width(text, size, font);
    }
    float LineHeight(float size, std::string_view) const override { return 1.2f * size; }
};

// Canvas A (scaled): a panel with a canvas group, a row laid out by a
// horizontal group (a measured text, an image), a loose image and a nested
// canvas. Canvas B (unscaled): one image and an unmeasured text.
struct TwoCanvases : TestSupport::UiFixture {
    // Initialisers run in declaration order, so a parent has to stand above the objects created
    // under it. The pointers that start as null are filled in by the constructor body.
    UI::Canvas* a = MakeCanvas("A", 0, {1080, 1920}, 0.5f);
    UI::Canvas* b = MakeCanvas("B", 1);
    GameObject* panel = UI::CreateUIObject("Panel", a->GetGameObject());
    UI::CanvasGroup* group = panel->AddComponent<UI::CanvasGroup>();
    GameObject* row = UI::CreateUIObject("Row", panel);
    UI::HorizontalLayoutGroup* layout = row->AddComponent<UI::HorizontalLayoutGroup>();
    UI::Text* counter = nullptr;
    UI::Image* coin = nullptr;
    UI::Image* loose = ImageAt("Loose", panel, {300, 300}, {100, 50});
    UI::Canvas* nested = nullptr;
    UI::Image* badge = ImageAt("Badge", b->GetGameObject(), {100, 100}, {40, 40});
    UI::Text* caption = nullptr;
    // Installed by address in one case. The destructor body puts the default metrics back before
    // this member is destroyed, so no dangling pointer stays behind for the next test.
    WideMetrics wide;

    TwoCanvases() {
        Box(panel, {540, 960}, {800, 600});
        Box(row, {400, 500}, {600, 80});
        // Controlling the width makes the group ask the text for its preferred width, which turns
        // the text into an input of the layout. Without expansion the coin sits right after the
        // text and moves whenever that width changes.
        layout->childControlWidth = true;
        layout->childForceExpandWidth = false;
        layout->spacing = 10;
        GameObject* text = UI::CreateUIObject("Counter", row);
        Box(text, {0, 0}, {50, 60});
        counter = text->AddComponent<UI::Text>();
        // Measures 4 x 0.5 x 30 = 60 units. The table builds on this: six digits give 90 and move
        // the coin, while four other digits give 60 again.
        counter->text = "1234";
        counter->fontSize = 30;
        coin = ImageAt("Coin", row, {0, 0}, {60, 60});
        GameObject* inner = UI::CreateUIObject("Nested", panel);
        Box(inner, {100, 100}, {200, 100});
        nested = inner->AddComponent<UI::Canvas>();
        ImageAt("Inside", inner, {50, 50}, {20, 20});
        GameObject* words = UI::CreateUIObject("Caption", b->GetGameObject());
        Box(words, {200, 200}, {300, 40});
        // Its parent is the canvas and not a layout group, so nobody asks for its width and a new
        // text cannot move anything.
        caption = words->AddComponent<UI::Text>();
        caption->text = "hello";
    }
    ~TwoCanvases() override { UI::SetFontMetrics(nullptr); }

    // Every rectangle of both trees and the draw list, as text.
    std::vector<std::string> Picture() {
        // Building the draw list runs the layout pass, so it has to come before the graphics and
        // rectangles are read below. One call of Picture therefore stands for one frame's layout,
        // which is what the tests count.
        UI::DrawList list;
        UI::BuildDrawList(list);
        std::vector<std::string> out;
        for (const auto& canvas : list.canvases) {
            out.push_back("canvas " + canvas.canvas->GetGameObject()->Name() + " " +
                          std::to_string(canvas.sortingOrder));
            for (uint32_t i = canvas.first; i < canvas.first + canvas.count; ++i) {
                const UI::DrawItem& item = list.items[i];
                // Alpha already includes the canvas groups, and text and colour are compared too,
                // so a change that needs no new layout must still reach the draw list.
                out.push_back(item.graphic->GetGameObject()->Name() + " " + TestSupport::Str(item.screenRect) +
                              " alpha " + std::to_string(item.color.a) + " rot " + std::to_string(item.rotation) +
                              " " + std::string(item.text));
            }
        }
        // The flag for blocking raycasts does not show in the draw items; without these lines a
        // stale flag would go unnoticed.
        for (const auto& entry : UI::LayoutPass::Graphics())
            out.push_back(entry.graphic->GetGameObject()->Name() + (entry.blocksRaycasts ? " hit" : " no hit"));
        // Covers objects that draw nothing themselves, such as the panel and the row.
        for (UI::Canvas* canvas : {a, b}) AddRects(canvas->GetGameObject(), out);
        return out;
    }
    // Walks the tree depth first, parent before children, which keeps the order of entries the
    // same between two pictures. Inactive objects add no entry, but their children are still
    // visited and are left out by the same test.
    static void AddRects(const GameObject* object, std::vector<std::string>& out) {
        if (const auto* rect = object->GetComponent<UI::RectTransform>(); rect && object->ActiveInHierarchy())
            out.push_back(object->Name() + " " + TestSupport::Str(rect->ScreenRect()));
        for (const auto& child : object->Children()) AddRects(child.get(), out);
    }
    // Running totals for the two root canvases, meaningful only as differences between two calls.
    // The nested canvas has no count of its own here; its changes are expected to show up under A.
    std::pair<uint64_t, uint64_t> Layouts() const { return {UI::LayoutPass::LayoutsOf(*a), UI::LayoutPass::LayoutsOf(*b)}; }

    // Writes a float the way an animation clip does, through the binder found by name, so that the
    // layout pass has to notice writes made on that path too. A failed assertion returns from this
    // helper only, and the calling test goes on.
    static void SetFloat(UI::RectTransform* target, const char* type, const char* property, float value) {
        auto binder = Engine::PropertyBinderRegistry::Global().Find(type, property);
        ASSERT_TRUE(binder);
        binder->set(*target, value);
    }
};

// A change made between two pictures, and which of the root canvases it must cause to be laid out,
// exactly once.
struct SkipCase {
    const char* name;
    std::function<void(TwoCanvases&)> change;
    bool layOutA, layOutB;
};

class LayoutSkip : public TwoCanvases, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(LayoutSkip, LaysOutWhatTheChangeTouchesAndDrawsTheFreshPicture) {
    Picture();
    Picture();  // settled
    // Taken after the first pictures so that the initial layouts are not counted.
    const auto before = Layouts();
    GetParam().change(*this);
    // This picture may reuse kept layouts. It is compared further down with one made from scratch,
    // since the counters alone cannot tell whether the right things were kept.
    const std::vector<std::string> kept = Picture();
    const auto after = Layouts();
    // Exactly one or none: a canvas laid out twice in a pass fails just like one that was missed
    // or touched needlessly.
    EXPECT_EQ(after.first - before.first, GetParam().layOutA ? 1u : 0u) << "canvas A";
    EXPECT_EQ(after.second - before.second, GetParam().layOutB ? 1u : 0u) << "canvas B";
    const std::vector<std::string> again = Picture();
    EXPECT_EQ(Layouts(), after) << "a second pass without changes lays out nothing";

    // What a full layout of the same inputs draws.
    a->GetGameObject()->MarkHierarchyChanged();
    b->GetGameObject()->MarkHierarchyChanged();
    const std::vector<std::string> fresh = Picture();
    // If a needed layout had been skipped, the kept picture would still show the old rectangles
    // and differ here. The second comparison catches a pass that was right at first and then went
    // back to older results.
    EXPECT_EQ(kept, fresh);
    EXPECT_EQ(again, fresh);
}

using T = TwoCanvases;
// A change counts for the canvas that holds the object, and moving an object between canvases
// counts for both. New metrics affect A alone, as only A has a measured text. Rows with two false
// flags are not idle: a new text, colour or sorting order must appear in the picture while both
// layouts are kept. A row's name becomes part of the test's name, so it has to be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ui, LayoutSkip,
    ::testing::Values(
        SkipCase{"NothingChanged", [](T&) {}, false, false},
        SkipCase{"AnchoredPosition", [](T& t) { t.loose->GetRectTransform()->anchoredPosition.x += 7; }, true, false},
        SkipCase{"SizeDelta", [](T& t) { t.loose->GetRectTransform()->sizeDelta.y = 80; }, true, false},
        SkipCase{"Anchors",
                 [](T& t) {
                     // Goes from a fixed size to anchors spread over 0.1 to 0.9 of the panel's
                     // width, so the rectangle now depends on its parent as well.
                     auto* r = t.loose->GetRectTransform();
                     r->anchorMin = {0.1f, 0.2f};
                     r->anchorMax = {0.9f, 0.2f};
                 },
                 true, false},
        SkipCase{"Pivot", [](T& t) { t.badge->GetRectTransform()->pivot = {0, 1}; }, false, true},
        SkipCase{"OffsetsAsTheSafeAreaWritesThem",
                 [](T& t) {
                     t.panel->GetComponent<UI::RectTransform>()->StretchToParent();
                     // The two offsets are insets from opposite edges: 40 up from the bottom and
                     // 60 down from the top, so the panel becomes 1920 - 40 - 60 = 1820 units
                     // high.
                     t.panel->GetComponent<UI::RectTransform>()->SetOffsetMin({0, 40});
                     t.panel->GetComponent<UI::RectTransform>()->SetOffsetMax({0, -60});
                 },
                 true, false},
        SkipCase{"TransformMovedDirectly",
                 [](T& t) {
                     // Writes the Transform itself and none of the RectTransform's fields; the
                     // pass must notice this as well, and the result must match a full layout.
                     auto* transform = t.loose->GetTransform();
                     transform->SetLocalPosition(transform->LocalPosition() + Engine::Vector3(5, -3, 0));
                 },
                 true, false},
        SkipCase{"TransformScaled", [](T& t) { t.panel->GetTransform()->SetLocalScale({1.2f, 1.2f, 1}); }, true,
                 false},
        SkipCase{"TransformTurned",
                 [](T& t) { t.badge->GetTransform()->SetLocalEulerAngles({0, 0, 30}); }, false, true},
        SkipCase{"ScreenSize", [](T&) { T::SetScreen(600, 900); }, true, true},
        SkipCase{"ScalerReference",
                 [](T& t) { t.a->GetGameObject()->GetComponent<UI::CanvasScaler>()->referenceResolution = {720, 1280}; },
                 true, false},
        SkipCase{"ReparentedAcrossCanvases",
                 [](T& t) { t.loose->GetGameObject()->SetParentObject(t.b->GetGameObject()); }, true, true},
        SkipCase{"Deactivated", [](T& t) { t.coin->GetGameObject()->SetActive(false); }, true, false},
        SkipCase{"Reordered", [](T& t) { t.coin->GetGameObject()->SetSiblingIndex(0); }, true, false},
        SkipCase{"GraphicAdded",
                 [](T& t) { UI::CreateUIObject("New", t.b->GetGameObject())->AddComponent<UI::Image>(); }, false,
                 true},
        SkipCase{"GraphicDisabled", [](T& t) { t.badge->SetEnabled(false); }, false, true},
        SkipCase{"ObjectDestroyed", [](T& t) { t.world.Destroy(t.loose->GetGameObject()); }, true, false},
        SkipCase{"LayoutSpacing", [](T& t) { t.layout->spacing = 30; }, true, false},
        SkipCase{"LayoutAlignment", [](T& t) { t.layout->childAlignment = UI::TextAnchor::MiddleRight; }, true,
                 false},
        SkipCase{"MeasuredTextGrows", [](T& t) { t.counter->text = "123456"; }, true, false},
        SkipCase{"MeasuredTextSameWidth", [](T& t) { t.counter->text = "5678"; }, false, false},
        SkipCase{"MeasuredTextSize", [](T& t) { t.counter->fontSize = 40; }, true, false},
        SkipCase{"UnmeasuredText", [](T& t) { t.caption->text = "a longer caption"; }, false, false},
        SkipCase{"FontMetricsInstalled", [](T& t) { UI::SetFontMetrics(&t.wide); }, true, false},
        SkipCase{"GroupAlpha", [](T& t) { t.group->alpha = 0.5f; }, true, false},
        SkipCase{"GroupBlocksRaycasts", [](T& t) { t.group->blocksRaycasts = false; }, true, false},
        SkipCase{"AnimatedOffset",
                 [](T& t) { T::SetFloat(t.loose->GetRectTransform(), "RectTransform", "anchoredPosition.y", 90); },
                 true, false},
        SkipCase{"AnimatedSize",
                 [](T& t) { T::SetFloat(t.badge->GetRectTransform(), "RectTransform", "sizeDelta.x", 90); }, false,
                 true},
        SkipCase{"AnimatedGroupAlpha",
                 [](T& t) {
                     // Looked up here because SetFloat takes a RectTransform and this property
                     // belongs to the canvas group.
                     auto binder = Engine::PropertyBinderRegistry::Global().Find("CanvasGroup", "alpha");
                     ASSERT_TRUE(binder);
                     binder->set(*t.group, 0.25f);
                 },
                 true, false},
        SkipCase{"NestedCanvasOverridesSorting",
                 [](T& t) {
                     // Order 5 lifts the nested canvas above B, whose order is 1, so its items
                     // leave A's place in the drawing order. This counts as a change of A, whereas
                     // a new sorting order on the root canvas B only reorders and needs no layout.
                     t.nested->overrideSorting = true;
                     t.nested->sortingOrder = 5;
                 },
                 true, false},
        SkipCase{"SortingOrderOnly", [](T& t) { t.b->sortingOrder = -1; }, false, false},
        SkipCase{"ColourOnly", [](T& t) { t.badge->color.a = 0.5f; }, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A canvas laid out under another one (nested) and later a root again must not
// come back with the rectangles its old root layout had.
TEST_F(TwoCanvases, ACanvasNestedAndFreedAgainIsLaidOutAsARoot) {
    const auto expected = Picture();
    b->GetGameObject()->SetParentObject(panel);
    // This pass is what lays B out as a nested canvas. Without it the two moves would cancel out
    // before any layout saw them, and the test would prove nothing.
    Picture();
    b->GetGameObject()->SetParentObject(nullptr);
    EXPECT_EQ(Picture(), expected);

    // The same through a canvas added above it and removed again: nothing
    // below B changes, and B's own rectangle and Transform come out as its
    // root layout left them (pivot at the holder's corner); only the scale
    // its children were laid out with differs.
    GameObject* holder = UI::CreateUIObject("Holder", nullptr);
    holder->GetComponent<UI::RectTransform>()->pivot = Vector2(0.0f);
    // On the 540x960 screen this reference gives a scale of 2. It has no effect on B yet, because
    // the holder has no canvas until one is added below.
    holder->AddComponent<UI::CanvasScaler>()->referenceResolution = {270, 480};
    b->GetGameObject()->SetParentObject(holder);
    // The reference picture: B has a parent but no canvas above it, so it still counts as a root.
    const auto freed = Picture();
    auto* above = holder->AddComponent<UI::Canvas>();
    // Shows that the added canvas really changes the picture, without which the last comparison
    // would be empty. The call also runs the layout that leaves B's children with the holder's
    // scale.
    EXPECT_NE(Picture(), freed);
    // Removed at once, since no frame runs between here and the next picture.
    world.DestroyImmediate(above);
    EXPECT_EQ(Picture(), freed);
}

}  // namespace
