/*
 * Finds the UI object under each pointer and sends it down, up, click and drag events. Once per
 * frame Process updates the layout, matches touches and mouse to slots by pointer id, raycasts for
 * the hovered object and then acts on the touch phase. Press stores the receiving objects in the
 * slot, and later drags and the release go to those objects wherever the pointer has moved. Slots
 * whose pointer is gone are released as canceled and reused.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {
namespace {

// The system enabled last sits at the back and is the one current() returns; disabling it makes
// the one before it current again.
std::vector<EventSystem*>& EnabledSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Tests against the layout as it stands, so LayoutPass::Run must come first. Batches and graphics
// are walked backwards, from last drawn to first, which puts the topmost hit at the front of the
// results.
void RaycastCurrent(Vector2 p, std::vector<RaycastResult>& results) {
    results.clear();
    const auto& batches = LayoutPass::Batches();
    const auto& graphics = LayoutPass::Graphics();
    for (size_t b = batches.size(); b-- > 0;) {
        const auto& batch = batches[b];
        for (uint32_t i = batch.count; i-- > 0;) {
            const auto& entry = graphics[batch.first + i];
            if (!entry.graphic->raycastTarget || !entry.blocksRaycasts || !entry.rect) continue;
            const Rect r = entry.rect->ScreenRect();
            if (r.width <= 0.0f || r.height <= 0.0f || !r.Contains(p)) continue;
            RaycastResult hit;
            hit.gameObject = entry.graphic->GetGameObject();
            hit.graphic = entry.graphic;
            hit.canvas = batch.canvas;
            hit.sortingOrder = batch.sortingOrder;
            // Depth is the drawing position within the batch: of three graphics, the one drawn
            // last has depth 2.
            hit.depth = static_cast<int>(i);
            hit.screenPosition = p;
            results.push_back(hit);
        }
    }
}

// The component implementing I on `object` or the nearest parent, with its object.
template <typename I>
std::pair<GameObject*, I*> FindHandler(GameObject* object) {
    // Disabled handlers and those marked for destruction are passed over, so the search can go on
    // to a parent.
    for (GameObject* up = object; up; up = up->Parent())
        for (const auto& c : up->Components())
            if (auto* h = dynamic_cast<I*>(c.get()); h && c->IsActiveAndEnabled() && !c->IsDestroyRequested())
                return {up, h};
    return {nullptr, nullptr};
}

// Looks on this object only, without climbing. It serves targets stored at press time, whose
// handler may have been disabled or removed since.
template <typename I>
I* HandlerOn(GameObject* object) {
    if (!object) return nullptr;
    for (const auto& c : object->Components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) return h;
    return nullptr;
}

}  // namespace

void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) {
    LayoutPass::Run();
    RaycastCurrent(screenPosition, results);
}

std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) {
    std::vector<RaycastResult> results;
    RaycastAll(screenPosition, results);
    return results;
}

EventSystem* EventSystem::current() { return EnabledSystems().empty() ? nullptr : EnabledSystems().back(); }

void EventSystem::OnEnable() {
    EnabledSystems().push_back(this);
    m_loop = World::Current() ? &World::Current()->Loop() : FrameLoop::Current();
    // Without a frame loop the system stays in the enabled list but processes no input.
    if (!m_loop) return;
    Input::Install(*m_loop);
    m_hook = m_loop->AddHook(FramePhase::Input, [this] { Process(); }, kProcessOrder);
    m_slots.reserve(Input::kMaxTouches + 1);
    m_hits.reserve(32);
}

void EventSystem::OnDisable() {
    std::erase(EnabledSystems(), this);
    if (m_loop) m_loop->RemoveHook(m_hook);
    m_loop = nullptr;
    // Pointers still held are canceled, so pressed objects get their up event but no click.
    for (auto& slot : m_slots)
        if (slot.used) Release(slot.data, true);
    m_slots.clear();
}

EventSystem::Slot* EventSystem::SlotFor(int pointerId, bool create) {
    for (auto& slot : m_slots)
        if (slot.used && slot.data.pointerId == pointerId) return &slot;
    if (!create) return nullptr;
    // Free slots are reused before the vector grows. The returned pointer holds only until a later
    // call adds a slot.
    for (auto& slot : m_slots)
        if (!slot.used) {
            slot = Slot{};
            slot.used = true;
            slot.data.pointerId = pointerId;
            return &slot;
        }
    m_slots.push_back(Slot{});
    m_slots.back().used = true;
    m_slots.back().data.pointerId = pointerId;
    return &m_slots.back();
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    for (const auto& slot : m_slots)
        if (slot.used && slot.data.pointerId == pointerId) return &slot.data;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    if (const PointerEventData* data = Pointer(pointerId)) return data->hovered.Get() != nullptr;
    if (pointerId != -1) return false;
    // No mouse pointer: the default pointer is whichever touch is down.
    for (const auto& slot : m_slots)
        if (slot.used && slot.data.hovered.Get()) return true;
    return false;
}

GameObject* EventSystem::TopHit(Vector2 position) {
    RaycastCurrent(position, m_hits);
    return m_hits.empty() ? nullptr : m_hits.front().gameObject;
}

void EventSystem::Press(PointerEventData& data) {
    data.pressPosition = data.position;
    data.eligibleForClick = true;
    GameObject* hovered = data.hovered.Get();
    auto [downObject, down] = FindHandler<IPointerDownHandler>(hovered);
    // Without a down handler the nearest click handler becomes the pressed object, so a component
    // that handles only clicks still works.
    GameObject* pressObject = downObject ? downObject : FindHandler<IPointerClickHandler>(hovered).first;
    data.pointerPress = pressObject;
    data.pointerDrag = FindHandler<IDragHandler>(hovered).first;
    // Called last, so the handler sees complete press data.
    if (down) down->OnPointerDown(data);
}

void EventSystem::Release(PointerEventData& data, bool canceled) {
    GameObject* pressed = data.pointerPress.Get();
    if (auto* up = HandlerOn<IPointerUpHandler>(pressed)) up->OnPointerUp(data);
    if (!canceled && pressed && data.eligibleForClick) {
        // A click needs the release to lead to the pressed object again. Pressing a button's label
        // and releasing over its icon counts, since both searches climb to the button.
        auto [clickObject, click] = FindHandler<IPointerClickHandler>(data.hovered.Get());
        if (click && clickObject == pressed) click->OnPointerClick(data);
    }
    // Cleared only after the handlers, which can still read the press and drag targets.
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.eligibleForClick = false;
}

void EventSystem::Process() {
    for (auto& slot : m_slots) slot.seen = false;
    const bool mouse = Input::MousePresent();
    // With no pointer present nothing is raycast, so the layout pass is spared.
    if (Input::touchCount > 0 || mouse) LayoutPass::Run();

    for (int i = 0; i < Input::touchCount; ++i) {
        const Input::Touch touch = Input::GetTouch(i);
        Slot* slot = SlotFor(touch.fingerId, true);
        PointerEventData& data = slot->data;
        slot->seen = true;
        if (touch.phase == Input::TouchPhase::Began && data.pointerPress) Release(data, true);  // id reused
        data.position = touch.position;
        data.delta = touch.deltaPosition;
        // Updated before the phase is handled, because Press and Release both start from the
        // hovered object.
        data.hovered = TopHit(touch.position);
        switch (touch.phase) {
            case Input::TouchPhase::Began:
                Press(data);
                break;
            case Input::TouchPhase::Moved:
                if (auto* drag = HandlerOn<IDragHandler>(data.pointerDrag.Get())) drag->OnDrag(data);
                break;
            case Input::TouchPhase::Stationary:
                break;
            case Input::TouchPhase::Ended:
                Release(data, false);
                break;
            case Input::TouchPhase::Canceled:
                Release(data, true);
                break;
        }
    }
    if (mouse) {
        Slot* slot = SlotFor(-1, true);
        slot->seen = true;
        // The delta needs the old position, so it is taken before the overwrite: from (10, 10) to
        // (14, 9) gives (4, -1).
        slot->data.delta = Input::mousePosition - slot->data.position;
        slot->data.position = Input::mousePosition;
        // The mouse pointer only tracks hovering here; presses, drags and clicks come from
        // touches.
        slot->data.hovered = TopHit(Input::mousePosition);
    }
    for (auto& slot : m_slots) {
        // A touch that ended this frame was still seen, so its slot and hovered object remain
        // readable until a later Process no longer finds it.
        if (!slot.used || slot.seen) continue;
        if (slot.data.pointerPress) Release(slot.data, true);  // the touch vanished without an end
        slot.used = false;
        slot.data = PointerEventData{};
    }
}

}  // namespace Engine::UI
