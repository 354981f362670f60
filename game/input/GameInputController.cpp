/*
 * Turns the first touch into gesture events once per tick while input is enabled. The touch's
 * phase picks a handler, which brings the single slot up to date and then raises its event with a
 * copy of it; swipe start and finish are raised just before their handler runs. Taps and swipes
 * are measured from the slot's recorded position, which may lag behind the finger because moves
 * over the UI are not recorded.
 */
#include "game/input/GameInputController.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

namespace Game::Input {

namespace {
namespace In = Engine::Input;

Engine::Vector3 Flat(Engine::Vector2 p) { return {p.x, p.y, 0.0f}; }
float Now() { return static_cast<float>(Engine::Time::time); }
}  // namespace

GameInputController::GameInputController() { m_hits.reserve(32); }

void GameInputController::Initialize() {
    // Numbered once here; Reset leaves touchIdx alone, so it holds for later touches.
    for (size_t i = 0; i < touches.size(); ++i) touches[i].touchIdx = static_cast<int32_t>(i);
    if (Engine::UI::EventSystem::current()) {
        In::SetSimulateMouseWithTouches(true);
        return;
    }
    if (Engine::GameObject* object = Engine::GameObject::Create("EventSystem1"))
        object->AddComponent<Engine::UI::EventSystem>();
}

void GameInputController::Tick() {
    if (m_enabled) ProcessTouchesForMobile();
}

bool GameInputController::IsPointerOverUIElement() {
    Engine::UI::RaycastAll(In::mousePosition, m_hits);
    const int uiLayer = Engine::Layers::NameToLayer("UI");
    // The raycast may also hit objects on other layers; one hit on the UI layer decides it.
    for (const auto& hit : m_hits)
        if (hit.gameObject && hit.gameObject->Layer() == uiLayer) return true;
    return false;
}

bool GameInputController::IsOverUI(const Engine::UI::EventSystem& system, const In::Touch& touch) {
    // One positive test out of three is enough: this finger, the event system's default pointer,
    // or a UI hit at the mouse position.
    return system.IsPointerOverGameObject(touch.fingerId) || system.IsPointerOverGameObject() ||
           IsPointerOverUIElement();
}

void GameInputController::ProcessTouchesForMobile() {
    const Engine::UI::EventSystem* system = Engine::UI::EventSystem::current();
    // Without an event system no touch is processed, since the UI test needs one.
    if (!system || In::touchCount == 0) return;
    const In::Touch touch = In::GetTouch(0);
    const bool isOverUI = IsOverUI(*system, touch);
    TouchData& slot = touches[0];
    switch (touch.phase) {
        case In::TouchPhase::Began:
            TouchStarted(touch, 0, isOverUI);
            break;
        case In::TouchPhase::Moved:
            // Raised before wasMoved is set, so it comes once per touch and its copy of the slot
            // still has wasMoved false. TouchMoved has not run yet, so slot.position is still the
            // point recorded before this move.
            if (!slot.wasMoved) OnSwipeStarted.Invoke(slot, Flat(slot.position), Flat(touch.position));
            slot.wasMoved = true;
            TouchMoved(touch, 0, isOverUI);
            break;
        case In::TouchPhase::Ended:
            if (slot.wasMoved) OnSwipeFinished.Invoke(slot, Flat(slot.position), Flat(touch.position));
            TouchEnded(touch, 0, isOverUI);
            break;
        case In::TouchPhase::Stationary:
            TouchStationary(touch, 0, false);
            break;
        case In::TouchPhase::Canceled:
            break;  // a cancelled touch never finishes
    }
}

void GameInputController::TouchStarted(const In::Touch& touch, int id, bool isOverUI) {
    TouchData& slot = touches[static_cast<size_t>(id)];
    // Reset has to come first, as it would clear the UI flag set below. Both positions then start
    // at the same point, which makes MoveDelta zero.
    slot.Reset();
    slot.startPosition = slot.position = touch.position;
    slot.wasOverUI = slot.wasOverUI || isOverUI;
    OnTouchStarted.Invoke(slot);
}

void GameInputController::TouchMoved(const In::Touch& touch, int id, bool isOverUI) {
    // A move over the UI leaves the recorded position where it was, so the drag pauses there and
    // TouchEnded measures from the older point.
    if (isOverUI) return;
    TouchData& slot = touches[static_cast<size_t>(id)];
    slot.position = touch.position;
    OnTouchHeld.Invoke(slot);
    // A touch that began at time 10.00 and moves at 10.03 raises only the held event; at 10.06 it
    // reports swipe progress as well.
    if (Now() - slot.time >= DelayBeforeSwipe)
        OnSwipeInProgress.Invoke(slot, Flat(slot.startPosition), Flat(slot.position));
}

void GameInputController::TouchStationary(const In::Touch& touch, int id, bool) {
    TouchData& slot = touches[static_cast<size_t>(id)];
    slot.position = touch.position;
    OnTouchHeld.Invoke(slot);
}

void GameInputController::TouchEnded(const In::Touch& touch, int id, bool isOverUI) {
    TouchData& slot = touches[static_cast<size_t>(id)];
    slot.wasOverUI = slot.wasOverUI || isOverUI;
    const Engine::Vector2 offset = slot.position - touch.position;
    // Squared lengths are compared, which saves a root: an offset of (6, 8) gives 100 and is still
    // a tap, (8, 8) gives 128 and is not. The offset runs from the last recorded position, not the
    // start, so a long drag that comes to rest before lifting also taps.
    const bool tap = !slot.wasMoved || glm::dot(offset, offset) <= MaxTapSqrOffset;
    if (tap) OnTap.Invoke(Flat(slot.position));
    OnTouchFinished.Invoke(slot);
}

}  // namespace Game::Input
