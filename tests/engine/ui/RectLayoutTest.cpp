/*
 * Checks how anchors, pivots, offsets and scales become rectangles in canvas units and in screen
 * pixels. The table-driven cases lay out one box on two screen sizes in turn, reusing the same
 * canvas. A second test follows a panel with nested children through scaling and a Transform move,
 * and the last one computes scale factors without a canvas. Layout results are read after
 * Canvas::ForceUpdateCanvases, so a new case must call it after changing fields or the screen.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::Rect;
using Engine::Vector2;
using Engine::UI::RectTransform;
using TestSupport::Str;

namespace {

using UiFixture = TestSupport::UiFixture;

struct AnchorCase {
    const char* name;
    // sizeDelta is added to the distance between the anchors. It is the plain size when both
    // anchors coincide, and an inset when they are apart and it is negative.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected rectangles in canvas units on the two screens: 540x960 gives a
    // 1080x1920 canvas (scale 0.5), 1200x1920 a 1200x1920 canvas (scale 1).
    Rect onNarrow, onWide;
};

class RectLayout : public TestSupport::UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectLayout, AnchorsAndPivotsUnderTwoScreens) {
    const AnchorCase& c = GetParam();
    // With match 1 the factor is screen height over 1920. The 1200 x 1920 screen therefore keeps
    // factor 1, not 1200 / 1080, and its extra width makes the canvas wider instead.
    Engine::UI::Canvas* canvas = MakeCanvas("Canvas", 0, {1080, 1920}, 1.0f);  // match height
    Engine::GameObject* go = Engine::UI::CreateUIObject("Box", canvas->GetGameObject());
    auto* rect = go->GetComponent<RectTransform>();
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->anchoredPosition = c.anchoredPosition;
    rect->sizeDelta = c.sizeDelta;

    struct Screen {
        int w, h;
        float scale;
        Rect expected;
    };
    // The second pass resizes a canvas that has already been laid out, so it also catches values
    // left over from the first screen.
    for (const Screen& s : {Screen{540, 960, 0.5f, c.onNarrow}, Screen{1200, 1920, 1.0f, c.onWide}}) {
        SetScreen(s.w, s.h);
        Engine::UI::Canvas::ForceUpdateCanvases();
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), s.scale);
        EXPECT_EQ(Str(rect->CanvasRect()), Str(s.expected));
        // Position and size both scale, because canvas and screen share the bottom-left origin.
        // Centered on the narrow screen goes from (440, 910, 200, 100) to (220, 455, 100, 50).
        const Rect px(s.expected.x * s.scale, s.expected.y * s.scale, s.expected.width * s.scale,
                      s.expected.height * s.scale);
        EXPECT_EQ(Str(rect->ScreenRect()), Str(px));
        // The Transform carries the pivot, relative to the parent's pivot (the canvas centre).
        const Vector2 pivotInCanvas = s.expected.Min() + s.expected.Size() * c.pivot;
        // Dividing pixels by the scale gives the canvas size, and half of it is the centre to
        // subtract. For TopRightCorner on the narrow screen the pivot is (1060, 1890), so the
        // local position is (520, 930).
        const float canvasW = static_cast<float>(s.w) / s.scale, canvasH = static_cast<float>(s.h) / s.scale;
        EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, pivotInCanvas.x - canvasW / 2);
        EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().y, pivotInCanvas.y - canvasH / 2);
    }
}

// Two cases traced on the 1080 x 1920 canvas. TopRightCorner: the pivot is at (1080 - 20, 1920 -
// 30) = (1060, 1890), and taking off the full size gives (960, 1840). StretchedWithInsets: the
// size is 1080 - 40 by 1920 - 60, the centre is (540 - 10, 960 - 10) = (530, 950), and taking off
// half the size gives (10, 20).
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        AnchorCase{"Centered", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {440, 910, 200, 100}, {500, 910, 200, 100}},
        AnchorCase{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50},
                   {960, 1840, 100, 50}, {1080, 1840, 100, 50}},
        AnchorCase{"StretchedWithInsets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60},
                   {10, 20, 1040, 1860}, {10, 20, 1160, 1860}},
        AnchorCase{"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 80},
                   {50, 50, 980, 80}, {50, 50, 1100, 80}},
        AnchorCase{"QuarterPointLowerLeftPivot", {0.25f, 0.75f}, {0.25f, 0.75f}, {0, 0}, {5, -5}, {40, 60},
                   {275, 1435, 40, 60}, {305, 1435, 40, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, OffsetsScaleAndTransformMovesStayConsistent) {
    Engine::UI::Canvas* canvas = MakeCanvas("Canvas", 0);  // no scaler: one unit per pixel
    Engine::GameObject* panel = Engine::UI::CreateUIObject("Panel", canvas->GetGameObject());
    auto* p = panel->GetComponent<RectTransform>();
    // Has to come before the offsets, which are measured from the parent's corners once the
    // anchors are stretched. The panel is then 540 - 10 - 30 = 500 wide and 960 - 20 - 40 = 900
    // high.
    p->StretchToParent();
    p->SetOffsetMin({10, 20});
    p->SetOffsetMax({-30, -40});
    EXPECT_EQ(p->OffsetMin(), Vector2(10, 20));
    EXPECT_EQ(p->OffsetMax(), Vector2(-30, -40));
    Engine::UI::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Str(p->ScreenRect()), Str(Rect(10, 20, 500, 900)));

    // A scaled parent scales its children about its pivot.
    Engine::GameObject* box = Engine::UI::CreateUIObject("Box", panel);
    auto* b = box->GetComponent<RectTransform>();
    b->sizeDelta = {100, 50};
    Engine::GameObject* corner = Engine::UI::CreateUIObject("Corner", box);
    auto* k = corner->GetComponent<RectTransform>();
    // Pins the top-left corner of this square to the top-left corner of the box, which is (160,
    // 520) on screen. The box's scale doubles 10 to 20, so the lower edge is at 500.
    k->anchorMin = k->anchorMax = k->pivot = Vector2(0, 1);
    k->sizeDelta = {10, 10};
    box->GetTransform()->SetLocalScale({2, 2, 1});
    Engine::UI::Canvas::ForceUpdateCanvases();
    // Panel centre: (260, 470); the box spans 200 x 100 pixels around it.
    EXPECT_EQ(Str(b->ScreenRect()), Str(Rect(160, 420, 200, 100)));
    // LocalRect is in the box's own units around its pivot, so the scale of 2 does not show in it.
    EXPECT_EQ(b->LocalRect(), Rect(-50, -25, 100, 50));
    EXPECT_EQ(Str(k->ScreenRect()), Str(Rect(160, 500, 20, 20)));

    // Moving the Transform (a tween, a world-position move) moves the rectangle for good.
    box->GetTransform()->SetPosition(box->GetTransform()->Position() + Engine::Vector3(30, 0, 0));
    Engine::UI::Canvas::ForceUpdateCanvases();
    // The panel is unscaled and the canvas has one unit per pixel, so a move of 30 pixels is 30
    // units. The box's own scale plays no part, as anchoredPosition is in the parent's units.
    EXPECT_EQ(b->anchoredPosition, Vector2(30, 0));
    EXPECT_EQ(Str(b->ScreenRect()), Str(Rect(190, 420, 200, 100)));
    Engine::UI::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(b->anchoredPosition, Vector2(30, 0));  // folded in once, not every pass
    // World positions of UI objects read in screen pixels.
    EXPECT_FLOAT_EQ(box->GetTransform()->Position().x, 290.0f);
    EXPECT_FLOAT_EQ(box->GetTransform()->Position().y, 470.0f);

    // New objects made for the UI sit on the "UI" layer.
    EXPECT_EQ(box->Layer(), Engine::Layers::NameToLayer("UI"));
    // Pins the number itself, so renumbering the layer fails here even while the lookup by name
    // still agrees.
    EXPECT_EQ(box->Layer(), 5);
}

// Blending logarithms gives a weighted geometric mean of the width and height ratios. For 4000 x
// 1000 against 1000 x 1000 the ratios are 4 and 1, so match 0.5 gives 2, where a plain average
// would give 2.5.
TEST(CanvasScaler, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Engine::UI::CanvasScaler::ScaleMode mode;
        Vector2 reference;
        float match, w, h, expected;
    };
    using Mode = Engine::UI::CanvasScaler::ScaleMode;
    const Case cases[] = {
        {Mode::ScaleWithScreenSize, {1080, 1920}, 0.0f, 540, 960, 0.5f},
        {Mode::ScaleWithScreenSize, {1080, 1920}, 0.0f, 1200, 1920, 1200.0f / 1080.0f},
        {Mode::ScaleWithScreenSize, {1080, 1920}, 1.0f, 1200, 1920, 1.0f},
        {Mode::ScaleWithScreenSize, {1000, 1000}, 0.5f, 4000, 1000, 2.0f},  // sqrt(4 * 1)
        {Mode::ScaleWithScreenSize, {1000, 1000}, 7.0f, 4000, 1000, 1.0f},  // match clamped to 1
        {Mode::ConstantPixelSize, {1080, 1920}, 0.0f, 540, 960, 1.5f},
    };
    for (const Case& c : cases) {
        Engine::UI::CanvasScaler scaler;
        scaler.uiScaleMode = c.mode;
        // Set in all cases, though just the ConstantPixelSize one expects it; the others would
        // come out wrong if it leaked into their result.
        scaler.scaleFactor = 1.5f;
        scaler.referenceResolution = c.reference;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.w, c.h), c.expected, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
    }
    // Must exist before the call below so that the warning is captured.
    Engine::LogCapture log;
    Engine::UI::CanvasScaler broken;
    // A zero width cannot serve as a divisor, so the scaler warns and falls back to 1, although
    // the height alone would be usable.
    broken.referenceResolution = {0, 1920};
    EXPECT_FLOAT_EQ(broken.ComputeScaleFactor(540, 960), 1.0f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "CanvasScaler: reference resolution 0x1920 is not usable; scale 1"));
}

}  // namespace
