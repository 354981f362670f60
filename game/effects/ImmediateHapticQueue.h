#pragma once

#include <memory>

#include "game/effects/IHapticQueue.h"

namespace Engine::Platform {
class IHaptics;
}

namespace Effects {

// Plays every impulse at once on the platform's haptics service (which
// records it). Stands in until the paced queue exists; no service, no impulse.
class ImmediateHapticQueue final : public IHapticQueue {
public:
    explicit ImmediateHapticQueue(std::shared_ptr<Engine::Platform::IHaptics> haptics) : m_haptics(std::move(haptics)) {}

    void EnqueueHaptic(ImpactValue value) override;

private:
    std::shared_ptr<Engine::Platform::IHaptics> m_haptics;
};

}  // namespace Effects
