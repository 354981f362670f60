#pragma once

#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/input/Rect.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace Engine::UI {

class Canvas;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;  // the object of the graphic hit
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;          // the canvas it draws with
    int sortingOrder = 0;
    int depth = 0;                     // draw position within its canvas (higher is in front)
    Vector2 screenPosition{0.0f};
};

// Graphics under a screen point (pixels, bottom-left origin), front to back:
// higher canvas sorting order first, then later in hierarchy order. Only
// active, enabled graphics with raycastTarget under CanvasGroups that block
// raycasts are hit. Runs a layout pass first. Rotation is not considered.
void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results);
std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);

// Turns the touch stream into pointer events for the UI. It runs once per
// frame in the Input phase, right after the touch stream is updated, so
// everything from FixedUpdate on sees this frame's answers.
//   down:  on a touch's Began, to the handler above the front-most hit
//   up:    on Ended/Canceled, to the object that got the down
//   click: on Ended when the front-most hit's click handler is the object that
//          got the down (a cancelled touch never clicks)
// Handlers that are not interactable (or under a non-interactable group) get nothing.
class EventSystem final : public Component {
public:
    std::string TypeName() const override { return "EventSystem"; }

    // The most recently enabled event system, or null.
    static EventSystem* current();

    // Whether the pointer (a finger id, or -1 for the mouse pointer) is over a
    // UI graphic this frame. With -1 and no mouse, any active touch counts.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The pointer's state this frame, or null when it is not down / unknown.
    const PointerEventData* Pointer(int pointerId) const;

    // Reads the touch stream and dispatches (the frame hook calls it).
    void Process();

    static constexpr int kProcessOrder = 1100;  // after Engine::Input::kUpdateOrder

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Slot {
        bool used = false;
        bool seen = false;
        PointerEventData data;
    };
    Slot* SlotFor(int pointerId, bool create);
    GameObject* TopHit(Vector2 position);
    void Press(PointerEventData& data);
    void Release(PointerEventData& data, bool canceled);

    std::vector<Slot> m_slots;
    std::vector<RaycastResult> m_hits;
    HookHandle m_hook;
    FrameLoop* m_loop = nullptr;
    EventSystem* m_previous = nullptr;
};

}  // namespace Engine::UI
