/*
 * Applies the four animated floats to the part's own components. Awake records the authored
 * position and scale, and from then on the setters write values relative to that base, so repeated
 * calls don't accumulate. Both offset setters end in ApplyOffset, which rewrites the whole
 * position.
 */
#include "framework/ui/UIPanelAnimatorTarget.h"

#include "engine/anim/PropertyBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Movra::UI {

void UIPanelAnimatorTarget::RegisterProperties() {
    // The static's initialiser runs on the first call only, so each later Awake passes straight
    // through.
    static const bool registered = [] {
        auto& registry = Engine::PropertyBinderRegistry::Global();
        registry.RegisterFloat<UIPanelAnimatorTarget>("UIPanelAnimatorTarget", "alpha", &UIPanelAnimatorTarget::SetAlpha,
                                                      &UIPanelAnimatorTarget::Alpha);
        registry.RegisterFloat<UIPanelAnimatorTarget>("UIPanelAnimatorTarget", "scale", &UIPanelAnimatorTarget::SetScale,
                                                      &UIPanelAnimatorTarget::Scale);
        registry.RegisterFloat<UIPanelAnimatorTarget>("UIPanelAnimatorTarget", "offset_x",
                                                      &UIPanelAnimatorTarget::SetOffsetX, &UIPanelAnimatorTarget::OffsetX);
        registry.RegisterFloat<UIPanelAnimatorTarget>("UIPanelAnimatorTarget", "offset_y",
                                                      &UIPanelAnimatorTarget::SetOffsetY, &UIPanelAnimatorTarget::OffsetY);
        return true;
    }();
    (void)registered;
}

void UIPanelAnimatorTarget::Awake() {
    RegisterProperties();
    if (auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>()) m_basePosition = rect->anchoredPosition;
    m_baseScale = GetTransform()->LocalScale();
    m_captured = true;
}

// Alpha() returns the raw value while the group gets the clamped one: 1.2 is stored as 1.2 but
// drawn as 1.
void UIPanelAnimatorTarget::SetAlpha(float value) {
    m_alpha = value;
    auto* group = GetGameObject()->GetComponent<Engine::UI::CanvasGroup>();
    if (!group) group = GetGameObject()->AddComponent<Engine::UI::CanvasGroup>();
    group->alpha = Engine::Clamp01(value);
}

void UIPanelAnimatorTarget::SetScale(float value) {
    m_scale = value;
    if (!m_captured) m_baseScale = GetTransform()->LocalScale();
    GetTransform()->SetLocalScale(m_baseScale * value);
}

void UIPanelAnimatorTarget::SetOffsetX(float value) {
    m_offset.x = value;
    ApplyOffset();
}

void UIPanelAnimatorTarget::SetOffsetY(float value) {
    m_offset.y = value;
    ApplyOffset();
}

void UIPanelAnimatorTarget::ApplyOffset() {
    auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>();
    if (!rect) return;
    const Engine::Vector2 size(rect->LocalRect().width, rect->LocalRect().height);
    // Each axis falls back to sizeDelta while its laid-out size is not above 0. With base x 10,
    // width 200 and offset_x -1, the part lands at x -190, one full width to the left.
    const Engine::Vector2 measured(size.x > 0.0f ? size.x : rect->sizeDelta.x, size.y > 0.0f ? size.y : rect->sizeDelta.y);
    rect->anchoredPosition = m_basePosition + m_offset * measured;
}

}  // namespace Movra::UI
