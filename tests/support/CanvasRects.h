#pragma once

#include "engine/input/Rect.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace TestSupport {

// Layout checks on laid-out UI: rectangles in canvas units.
inline bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// Within `outer`, give or take half a unit of rounding.
inline bool Inside(const Engine::Rect& inner, const Engine::Rect& outer) {
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}
inline Engine::Rect RectOf(Engine::GameObject* object) {
    return object->GetComponent<Engine::UI::RectTransform>()->CanvasRect();
}

}  // namespace TestSupport
