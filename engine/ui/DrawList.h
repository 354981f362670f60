#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Rect.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Canvas;

enum class DrawKind : uint8_t { Image, Text };

// One graphic to draw. Views point into the components: use them before the
// next frame's end (deferred destruction).
struct DrawItem {
    DrawKind kind = DrawKind::Image;
    const Graphic* graphic = nullptr;
    Rect screenRect;          // pixels, origin bottom-left; for images already cut by fill / aspect
    Rect fullRect;            // the element's whole rectangle (pixels)
    Vector2 pivot{0.0f};      // pixels: rotate about this point
    float rotation = 0.0f;    // degrees about the depth axis, counter-clockwise
    Color color;              // graphic colour x button tint, alpha x CanvasGroup alpha
    // Image
    std::string_view spriteName;  // both empty: a plain coloured rectangle
    std::string_view spriteId;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // part of the sprite, 0..1, origin bottom-left
    float fillAmount = 1.0f;
    // Text
    std::string_view text;
    std::string_view font;
    float fontSize = 0.0f;       // canvas units
    float pixelFontSize = 0.0f;  // screen pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct CanvasBatch {
    const Canvas* canvas = nullptr;
    int sortingOrder = 0;
    uint32_t first = 0;  // index into DrawList::items
    uint32_t count = 0;
};

// Canvases back to front (ascending sorting order), each with its graphics in
// draw order (first drawn first).
struct DrawList {
    std::vector<CanvasBatch> canvases;
    std::vector<DrawItem> items;
};

// Runs a layout pass and fills `out` (its capacity is reused: no allocation in
// steady state).
void BuildDrawList(DrawList& out);

}  // namespace Engine::UI
