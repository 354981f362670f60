/*
 * Turns pointer events into button presses, clicks and slider values. A Button counts the presses
 * it accepts, takes them off again on release, and refreshes its tint before raising the press and
 * release events, so listeners see the new state. Slider changes, whether from code or from the
 * pointer, run through Set, which clamps the value, moves the fill and then raises onValueChanged.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

// --- Button --------------------------------------------------------------------

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupStateOf(GetGameObject()).interactable;
}

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetGameObject() ? GetGameObject()->GetComponent<Graphic>() : nullptr;
}

void Button::RefreshTint() {
    Graphic* target = Target();
    if (!target) return;
    // Disabled outranks pressed: a button that stops being interactable while held shows
    // disabledColor, though its press count stays.
    target->SetTint(!IsInteractable() ? disabledColor : IsPressed() ? pressedColor : normalColor);
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    ++m_pressCount;
    RefreshTint();
    onPointerDown.Invoke();
}

void Button::OnPointerUp(PointerEventData&) {
    // A release whose press was refused is dropped here, which keeps the count from going
    // negative. Interactability is not checked, so a press accepted earlier can still end.
    if (m_pressCount == 0) return;
    --m_pressCount;
    RefreshTint();
    onPointerUp.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnDisable() {
    // Held presses are forgotten, so a release that arrives later finds zero and raises nothing.
    m_pressCount = 0;
    RefreshTint();
}

// --- Slider --------------------------------------------------------------------

float Slider::Clamped(float v) const {
    // NaN has to be replaced first, because its comparisons are false and std::clamp would hand it
    // back.
    if (!std::isfinite(v)) v = m_min;
    // The setters allow a minimum above the maximum, while std::clamp requires ordered bounds.
    const float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    if (m_max == m_min) return 0.0f;
    // A reversed range works too: with min 10, max 0 and value 7 this is -3 / -10 = 0.3.
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    m_min = v;
    // Clamps the old value to the new range: a value of 0.2 becomes 0.5 when the minimum rises to
    // 0.5, and listeners are told.
    Set(m_value, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    m_max = v;
    Set(m_value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    Set(m_min + (m_max - m_min) * std::clamp(t, 0.0f, 1.0f), true);
}

void Slider::Set(float v, bool notify) {
    const float next = Clamped(v);
    const bool changed = next != m_value;
    m_value = next;
    // Runs even when the value is unchanged, because a new minimum or maximum alone shifts the
    // normalised value.
    UpdateFill();
    if (changed && notify) onValueChanged.Invoke(m_value);
}

void Slider::UpdateFill() {
    RectTransform* fill = fillRect.Get();
    if (!fill) return;
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = NormalizedValue();
}

bool Slider::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupStateOf(GetGameObject()).interactable;
}

void Slider::ValueFromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    const RectTransform* rect = GetGameObject()->GetComponent<RectTransform>();
    // A rectangle with no width, such as one not laid out yet, would lead to a division by zero
    // below.
    if (!rect || rect->ScreenRect().width <= 0.0f) return;
    const Rect r = rect->ScreenRect();
    // For a rectangle at x 200 and 400 wide, a pointer at 300 gives 0.25, which is 2 on a 0..8
    // slider. Dragging past an end stays at that limit, since the fraction is clamped.
    SetNormalizedValue((data.position.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& data) { ValueFromPointer(data); }
void Slider::OnDrag(PointerEventData& data) { ValueFromPointer(data); }

}  // namespace Engine::UI
