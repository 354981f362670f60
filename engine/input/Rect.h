#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace Engine {

// An axis-aligned rectangle: (x, y) is the minimum corner. Screen rectangles
// are in pixels with the origin at the bottom-left.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges inclusive, so a touch on a shared border hits both neighbours.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace Engine
