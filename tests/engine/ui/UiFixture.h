/*
 * Gives UI tests a scene with fresh input state, a simulated screen and helpers that build
 * canvases and images. The screen override is global state, set in the constructor and cleared in
 * the destructor. The helpers just create objects and set fields; none runs a layout pass, so a
 * test that needs one calls it itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/scene/SceneFixture.h"

namespace TestSupport {

// A scene on a simulated clock, a 540 x 960 screen and helpers that build UI.
struct UiFixture : SceneFixture {
    UiFixture() {
        // Input state is static, so it is reset before being attached to this test's loop.
        Engine::Input::Reset();
        Engine::Input::Install(loop);
        SetScreen(540, 960);
    }
    ~UiFixture() override { Engine::Screen::ClearTestOverride(); }

    static void SetScreen(int w, int h) {
        Engine::Screen::SetTestOverride({w, h, {}, 160.0f, Engine::ScreenOrientation::Portrait});
    }

    // A root canvas; with a reference resolution it scales with the screen.
    Engine::UI::Canvas* MakeCanvas(const std::string& name, int order, Engine::Vector2 reference = {0, 0},
                                   float match = 0.0f) {
        Engine::GameObject* go = Engine::UI::CreateUIObject(name, nullptr);
        auto* canvas = go->AddComponent<Engine::UI::Canvas>();
        canvas->sortingOrder = order;
        // The default reference of zero means no scaler is added, which leaves the canvas at one
        // unit per pixel.
        if (reference.x > 0.0f) {
            auto* scaler = go->AddComponent<Engine::UI::CanvasScaler>();
            scaler->referenceResolution = reference;
            scaler->matchWidthOrHeight = match;
        }
        return canvas;
    }

    // A point-anchored box of `size` whose centre is at `center` (canvas units, bottom-left origin).
    static Engine::UI::RectTransform* Box(Engine::GameObject* go, Engine::Vector2 center, Engine::Vector2 size) {
        auto* rect = go->GetComponent<Engine::UI::RectTransform>();
        // Both anchors sit on the parent's lower-left corner, so positions count from there. The
        // pivot is not set: `center` is the middle of the box as long as the pivot is still
        // central.
        rect->anchorMin = rect->anchorMax = Engine::Vector2(0.0f);
        rect->anchoredPosition = center;
        rect->sizeDelta = size;
        return rect;
    }

    static Engine::UI::Image* ImageAt(const std::string& name, Engine::GameObject* parent, Engine::Vector2 center,
                                      Engine::Vector2 size) {
        Engine::GameObject* go = Engine::UI::CreateUIObject(name, parent);
        Box(go, center, size);
        return go->AddComponent<Engine::UI::Image>();
    }
};

inline std::string Str(const Engine::Rect& r) {
    char buf[128];
    // %g keeps six significant digits, which hides float noise in comparisons: 499.99998 prints as
    // 500.
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
    return buf;
}

}  // namespace TestSupport
