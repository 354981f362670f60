/*
 * Maps each strength to the platform impact of the same weight and plays it within the call;
 * without a service, or for an unlisted value, nothing plays.
 */
#include "game/effects/ImmediateHapticQueue.h"

#include "engine/platform/Haptics.h"

namespace Effects {

void ImmediateHapticQueue::EnqueueHaptic(ImpactValue value) {
    if (!m_haptics) return;
    switch (value) {
        case ImpactValue::ImpactLight: m_haptics->Play(Engine::Platform::HapticImpact::Light); break;
        case ImpactValue::ImpactMedium: m_haptics->Play(Engine::Platform::HapticImpact::Medium); break;
        case ImpactValue::ImpactHeavy: m_haptics->Play(Engine::Platform::HapticImpact::Heavy); break;
    }
}

}  // namespace Effects
