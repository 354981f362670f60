/*
 * Instantiates a menu from a JSON template and checks that numbers, flags, enum names, nested
 * objects and object references reach the right component fields. One layout pass at the end shows
 * that the built hierarchy also works as live UI.
 */
#include <gtest/gtest.h>

#include "engine/scene/Template.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

namespace UI = Engine::UI;

namespace {

using UiFixture = TestSupport::UiFixture;

TEST_F(UiFixture, TemplatesBuildUiWithEveryFieldKind) {
    Engine::TemplateAsset asset;
    // The targetGraphic reference uses the id "start", not the name "Start", and points back to
    // the object that holds the Button itself. It must therefore resolve while that same object is
    // being built from the template.
    asset.root = nlohmann::json::parse(R"({
      "name": "Menu", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"sortingOrder": 3, "renderMode": "ScreenSpaceOverlay"}},
        {"type": "CanvasScaler", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}},
        {"type": "CanvasGroup", "fields": {"alpha": 0.5, "blocksRaycasts": false}}],
      "children": [
        {"name": "Start", "id": "start", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 120]}},
          {"type": "Image", "fields": {"sprite": {"name": "button_green", "size": [64, 32]}, "type": "Filled",
                                        "fillAmount": 0.5, "color": [1, 0, 0, 1]}},
          {"type": "Button", "fields": {"targetGraphic": {"object": "start"}, "interactable": false}},
          {"type": "HorizontalLayoutGroup", "fields": {"padding": {"left": 8}, "childAlignment": "MiddleCenter"}}],
         "children": [{"name": "Label", "components": [
          {"type": "RectTransform"},
          {"type": "Text", "fields": {"text": "Play", "fontSize": 48, "alignment": "MiddleCenter"}}]}]}]})");
    const Engine::InstantiateResult result = Engine::TryInstantiate(asset);
    // Stops before Root() is used on a failed result. The message checks for an empty error list
    // first, since front() on an empty vector is undefined.
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    Engine::GameObject* menu = result.Root();
    EXPECT_EQ(menu->GetComponent<UI::Canvas>()->sortingOrder, 3);
    EXPECT_FLOAT_EQ(menu->GetComponent<UI::CanvasScaler>()->matchWidthOrHeight, 1.0f);
    EXPECT_FALSE(menu->GetComponent<UI::CanvasGroup>()->blocksRaycasts);
    Engine::GameObject* start = menu->FindChild("Start");
    ASSERT_NE(start, nullptr);
    auto* image = start->GetComponent<UI::Image>();
    EXPECT_EQ(image->sprite.name, "button_green");
    EXPECT_EQ(image->type, UI::Image::Type::Filled);
    // The template names an object, but the field ends up pointing at the Image component on it.
    EXPECT_EQ(start->GetComponent<UI::Button>()->targetGraphic.Get(), image);
    EXPECT_FLOAT_EQ(start->GetComponent<UI::HorizontalLayoutGroup>()->padding.left, 8.0f);
    EXPECT_EQ(start->GetComponent<UI::HorizontalLayoutGroup>()->childAlignment, UI::TextAnchor::MiddleCenter);
    EXPECT_EQ(start->FindChild("Label")->GetComponent<UI::Text>()->text, "Play");

    // The canvas lays out as built: a 120-unit bar along the bottom of a 1080 x 1920 canvas.
    UI::Canvas::ForceUpdateCanvases();
    // Match 1 gives a scale of 960 / 1920 = 0.5, so the canvas is 540 / 0.5 = 1080 wide and the
    // stretched bar fills it. The bar's central pivot sits on the bottom edge, so its 120 units
    // run from -60 to 60.
    EXPECT_EQ(TestSupport::Str(start->GetComponent<UI::RectTransform>()->CanvasRect()),
              TestSupport::Str(Engine::Rect(0, -60, 1080, 120)));
}

}  // namespace
