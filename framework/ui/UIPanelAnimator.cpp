/*
 * Passes a part's show or hide settings to its state machine as parameters and a trigger, then
 * reports progress by reading the current state.
 */
#include "framework/ui/UIPanelAnimator.h"

namespace Movra::UI {

// Instant wins over m_speed and gives 0; otherwise 0 or -2 gives 0.01.
float UIPanelAnimator::SpeedFor(const Config& config, bool instant) {
    if (instant) return 0.0f;
    return config.m_speed > 0.0f ? config.m_speed : 0.01f;
}

void UIPanelAnimator::Play(const Config& config, bool instant, const char* trigger, const char* other) {
    Engine::Animator* animator = m_animator.Get();
    if (!animator) return;
    animator->speed = SpeedFor(config, instant);
    animator->SetBool(kUseInstance, instant || config.m_useInstance);
    animator->SetInteger(kHorizontalAlign, static_cast<int>(config.m_horizontalAlign));
    animator->SetInteger(kVerticalAlign, static_cast<int>(config.m_verticalAlign));
    animator->SetBool(kUseScale, config.m_useScale);
    // An unconsumed opposite trigger is cleared so it can't fire after this one.
    animator->ResetTrigger(other);
    animator->SetTrigger(trigger);
}

bool UIPanelAnimator::InState(const char* state) const {
    const Engine::Animator* animator = m_animator.Get();
    if (!animator || animator->LayerCount() == 0) return false;
    return animator->GetCurrentStateInfo(0).IsName(state);
}

}  // namespace Movra::UI
