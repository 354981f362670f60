#pragma once

#include "game/effects/ImpactValue.h"

namespace Effects {

// Where gameplay asks for haptic impulses; the queue paces them. Where none
// is bound, callers ask nothing.
class IHapticQueue {
public:
    virtual ~IHapticQueue() = default;
    virtual void EnqueueHaptic(ImpactValue value) = 0;
};

}  // namespace Effects
