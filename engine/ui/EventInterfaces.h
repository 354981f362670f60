#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

// One pointer (a finger, or the mouse with id -1) as the event system tracks it.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position{0.0f};
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    Ref<GameObject> pointerPress;  // object that received the down, until the up
    Ref<GameObject> pointerDrag;   // object receiving drags, until the up
    Ref<GameObject> hovered;       // top UI object under the pointer this frame
    bool eligibleForClick = false;
};

// Receivers of pointer events are components on the hit object or the
// nearest parent that has one.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

}  // namespace Engine::UI
