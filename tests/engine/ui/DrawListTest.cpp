/*
 * Checks how canvases become one flat list of images and texts in screen pixels, and the parts
 * that feed that list: fill and aspect of images, text measurement, and floats driven by name. A
 * build starts from the components' current fields, so tests set fields first, call BuildDrawList,
 * and then read the items through each canvas's first and count. Images and texts made without any
 * canvas are measured directly by calling their methods. The installed font metrics are shared by
 * every text, so a test that replaces them has to put the default back before it ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/PropertyBinder.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::Color;
using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
namespace UI = Engine::UI;
using TestSupport::Str;

namespace {

using UiFixture = TestSupport::UiFixture;

TEST_F(UiFixture, DrawListOrdersCanvasesAndAppliesGroupsFillAndScale) {
    UI::Canvas* top = MakeCanvas("Top", 5, {1080, 1920});  // scale 0.5 on 540x960
    UI::Canvas* bottom = MakeCanvas("Bottom", -1);
    // The bar's numbers at scale 0.5: centre (540, 960) becomes (270, 480) and size 400x100
    // becomes 200x50, so the left edge is 270 - 100 = 170 and the bottom edge 480 - 25 = 455.
    UI::Image* bar = ImageAt("Bar", top->GetGameObject(), {540, 960}, {400, 100});
    bar->type = UI::Image::Type::Filled;
    bar->fillAmount = 0.25f;
    bar->sprite.name = "progress";
    bar->color = Color(1, 0, 0, 0.8f);
    GameObject* labelObject = UI::CreateUIObject("Label", bar->GetGameObject());
    auto* label = labelObject->AddComponent<UI::Text>();
    label->text = "Level 3";
    label->fontSize = 40;
    label->alignment = UI::TextAnchor::MiddleCenter;
    ImageAt("Back", bottom->GetGameObject(), {10, 10}, {20, 20});
    UI::Image* hidden = ImageAt("Hidden", bottom->GetGameObject(), {10, 10}, {20, 20});
    hidden->GetGameObject()->SetActive(false);

    // Nested groups multiply; ignoreParentGroups starts afresh.
    top->GetGameObject()->AddComponent<UI::CanvasGroup>()->alpha = 0.5f;
    // The bar's own group multiplies with the canvas's: 0.8 x 0.5 x 0.5 = 0.2. The label sits
    // below both groups but ignores them, so its alpha stays 0.9.
    auto* barGroup = bar->GetGameObject()->AddComponent<UI::CanvasGroup>();
    barGroup->alpha = 0.5f;
    auto* labelGroup = labelObject->AddComponent<UI::CanvasGroup>();
    labelGroup->alpha = 0.9f;
    labelGroup->ignoreParentGroups = true;

    UI::DrawList list;
    UI::BuildDrawList(list);
    ASSERT_EQ(list.canvases.size(), 2u);
    // Bottom comes first although it was created second, because sorting order -1 goes before 5.
    EXPECT_EQ(list.canvases[0].canvas, bottom);
    EXPECT_EQ(list.canvases[0].count, 1u);  // the inactive image is left out
    EXPECT_EQ(list.canvases[1].canvas, top);
    ASSERT_EQ(list.canvases[1].count, 2u);

    // Items of all canvases share one array, and a canvas owns count entries from first on. The
    // bar precedes its label since a parent is drawn before its children.
    const UI::DrawItem& barItem = list.items[list.canvases[1].first];
    EXPECT_EQ(barItem.kind, UI::DrawKind::Image);
    EXPECT_EQ(barItem.spriteName, "progress");
    EXPECT_EQ(Str(barItem.fullRect), Str(Rect(170, 455, 200, 50)));
    EXPECT_EQ(Str(barItem.screenRect), Str(Rect(170, 455, 50, 50)));  // a quarter, from the left
    EXPECT_EQ(barItem.uvRect, Rect(0, 0, 0.25f, 1));
    EXPECT_FLOAT_EQ(barItem.color.a, 0.8f * 0.25f);
    // The pivot stays at the centre of the full rectangle, (270, 480), not of the filled quarter.
    EXPECT_EQ(barItem.pivot, Vector2(270, 480));

    const UI::DrawItem& text = list.items[list.canvases[1].first + 1];
    EXPECT_EQ(text.kind, UI::DrawKind::Text);
    EXPECT_EQ(text.text, "Level 3");
    EXPECT_FLOAT_EQ(text.fontSize, 40.0f);
    EXPECT_FLOAT_EQ(text.pixelFontSize, 20.0f);
    EXPECT_EQ(text.alignment, UI::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(text.color.a, 0.9f);

    // A pressed button's tint reaches the draw colour; the capacity is reused.
    auto* button = bar->GetGameObject()->AddComponent<UI::Button>();
    button->pressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    UI::PointerEventData pointer;
    button->OnPointerDown(pointer);
    // Equal data pointers before and after the rebuild mean that the items were written into the
    // same storage. The number of items must stay the same for this check, which is why only the
    // tint changes.
    const auto* before = list.items.data();
    UI::BuildDrawList(list);
    EXPECT_EQ(list.items.data(), before);
    // The tint multiplies the image's own colour: red 1 x 0.5.
    EXPECT_FLOAT_EQ(list.items[list.canvases[1].first].color.r, 0.5f);
}

TEST(Image, PreserveAspectAndFillOrigins) {
    UI::Image image;
    Rect drawn, uv;
    image.sprite.size = {100, 50};  // 2:1
    image.preserveAspect = true;
    // Width limits a 2:1 sprite in a square: 100 wide gives 50 high, centred with 25 spare below
    // and above.
    image.DrawnArea(Rect(0, 0, 100, 100), drawn, uv);
    EXPECT_EQ(drawn, Rect(0, 25, 100, 50));
    // Here height limits: 100 high gives 200 wide, leaving 100 on either side.
    image.DrawnArea(Rect(0, 0, 400, 100), drawn, uv);
    EXPECT_EQ(drawn, Rect(100, 0, 200, 100));

    image.preserveAspect = false;
    image.type = UI::Image::Type::Filled;
    image.fillOrigin = UI::Image::FillOrigin::End;
    image.fillAmount = 0.25f;
    // Filling from the end keeps the last quarter, so the rectangle starts at 100 - 25 = 75 and
    // the texture range at 0.75. Both must be cut alike or the sprite would look squeezed.
    image.DrawnArea(Rect(0, 0, 100, 10), drawn, uv);
    EXPECT_EQ(drawn, Rect(75, 0, 25, 10));
    EXPECT_EQ(uv, Rect(0.75f, 0, 0.25f, 1));
    image.fillAmount = 7.0f;  // clamped
    image.fillMethod = UI::Image::FillMethod::Vertical;
    image.fillOrigin = UI::Image::FillOrigin::Start;
    image.DrawnArea(Rect(0, 0, 100, 10), drawn, uv);
    EXPECT_EQ(drawn, Rect(0, 0, 100, 10));
}

TEST(FontMetrics, DefaultCountsCodePointsOfTheWidestLineAndCanBeReplaced) {
    EXPECT_FLOAT_EQ(UI::FontMetrics().Width("ab\nabcd", 10, ""), 20.0f);
    // Five bytes but three code points, each half the font size wide: 3 x 0.5 x 10 = 15. Counting
    // bytes would give 25.
    EXPECT_FLOAT_EQ(UI::FontMetrics().Width("\xc3\xa9t\xc3\xa9", 10, ""), 15.0f);  // "été": 3 code points
    struct Wide : UI::IFontMetrics {
        float Width(std::string_view t, float size, std::string_view) const override { return t.size() * size; }
        float LineHeight(float size, std::string_view) const override { return size; }
    } wide;
    // Only the address of a local object is handed over, so the reset to nullptr below must run
    // before the object goes out of scope. The same text then measures 15 instead of 30, which
    // shows that the width follows the metrics now installed.
    UI::SetFontMetrics(&wide);
    UI::Text text;
    text.text = "abc";
    text.fontSize = 10;
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 30.0f);
    UI::SetFontMetrics(nullptr);
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 15.0f);
}

}  // namespace

namespace {

TEST_F(UiFixture, AnimationClipsReachUiFloatsByName) {
    UI::Canvas* canvas = MakeCanvas("Canvas", 0);  // enabling a canvas registers the UI properties
    auto* group = canvas->GetGameObject()->AddComponent<UI::CanvasGroup>();
    auto* rect = canvas->GetGameObject()->GetComponent<UI::RectTransform>();
    UI::Image* image = ImageAt("Image", canvas->GetGameObject(), {0, 0}, {1, 1});
    // One animated float: the names it is looked up by, the component to write to, and a direct
    // read of the field that bypasses the binder.
    struct Case {
        const char* type;
        const char* property;
        Engine::Component* target;
        std::function<float()> read;
    };
    const Case cases[] = {
        {"CanvasGroup", "alpha", group, [&] { return group->alpha; }},
        {"RectTransform", "anchoredPosition.x", rect, [&] { return rect->anchoredPosition.x; }},
        {"RectTransform", "anchoredPosition.y", rect, [&] { return rect->anchoredPosition.y; }},
        {"Image", "color.a", image, [&] { return image->color.a; }},
    };
    for (const Case& c : cases) {
        auto binder = Engine::PropertyBinderRegistry::Global().Find(c.type, c.property);
        // Stops the test here when no binder is found, because the next lines dereference it.
        ASSERT_TRUE(binder) << c.type << "." << c.property;
        binder->set(*c.target, 0.25f);
        // Reads the field itself as well as the binder's getter; a setter and getter that agreed
        // on a wrong field would pass the second check alone.
        EXPECT_FLOAT_EQ(c.read(), 0.25f) << c.type << "." << c.property;
        EXPECT_FLOAT_EQ(binder->get(*c.target), 0.25f);
    }
}

}  // namespace
