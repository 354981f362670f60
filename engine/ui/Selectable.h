#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class RectTransform;

// A clickable control. Interactable when its own flag is set and every
// CanvasGroup above it allows interaction. A non-interactable control still
// blocks the pointer (its graphics are hit) but sends nothing.
class Button final : public Component, public IPointerDownHandler, public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    std::string TypeName() const override { return "Button"; }

    bool interactable = true;
    // Colour tint of targetGraphic (the Graphic beside the button when null).
    Ref<Graphic> targetGraphic;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Event<> onClick;
    Event<> onPointerDown;
    Event<> onPointerUp;

    bool IsInteractable() const;
    // Held by at least one pointer that pressed it.
    bool IsPressed() const { return m_pressCount > 0; }
    // Applies the tint for the current state (the event system calls it; also each LateUpdate).
    void RefreshTint();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

protected:
    void LateUpdate() override { RefreshTint(); }
    void OnDisable() override;

private:
    Graphic* Target() const;
    int m_pressCount = 0;  // pointers holding it down
};

// A value between minValue and maxValue shown by a fill rectangle stretched
// from the left (its anchorMax.x follows the normalised value). Pressing or
// dragging on an interactable slider sets the value from the pointer's x.
class Slider final : public Component, public IPointerDownHandler, public IDragHandler {
public:
    std::string TypeName() const override { return "Slider"; }

    bool interactable = true;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Event<float> onValueChanged;

    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }
    float Value() const { return m_value; }
    float NormalizedValue() const;
    void SetMinValue(float v);
    void SetMaxValue(float v);
    // Clamps (and rounds when wholeNumbers); raises onValueChanged when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t);
    bool IsInteractable() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void Awake() override { UpdateFill(); }

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateFill();
    void ValueFromPointer(const PointerEventData& data);

    float m_min = 0.0f;
    float m_max = 1.0f;
    float m_value = 0.0f;
};

}  // namespace Engine::UI
