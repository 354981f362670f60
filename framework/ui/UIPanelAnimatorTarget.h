#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Movra::UI {

// The root of an animated panel part: the panel clips drive its four floats
// ("alpha", "scale", "offset_x", "offset_y") and it applies them to the
// part's CanvasGroup, scale and rectangle. Offsets are in units of the part's
// own width and height from where the part was authored.
class UIPanelAnimatorTarget final : public Engine::Component {
public:
    std::string TypeName() const override { return "UIPanelAnimatorTarget"; }

    float Alpha() const { return m_alpha; }
    float Scale() const { return m_scale; }
    float OffsetX() const { return m_offset.x; }
    float OffsetY() const { return m_offset.y; }
    void SetAlpha(float value);
    void SetScale(float value);
    void SetOffsetX(float value);
    void SetOffsetY(float value);

    // Registers the property names with the animation property binders (idempotent).
    static void RegisterProperties();

protected:
    void Awake() override;

private:
    void ApplyOffset();
    float m_alpha = 1.0f;
    float m_scale = 1.0f;
    Engine::Vector2 m_offset{0.0f};
    Engine::Vector2 m_basePosition{0.0f};
    Engine::Vector3 m_baseScale{1.0f};
    bool m_captured = false;
};

}  // namespace Movra::UI
