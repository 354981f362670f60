#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "game/effects/VfxType.h"

namespace Effects {

class EffectView;

// Plays a pooled visual effect at a world position, turned to `rotation` when
// one is given, and answers the effect playing (null when the kind has no
// effect). Gameplay reaches it through the container; where none is bound,
// callers play nothing.
class IVfxController {
public:
    virtual ~IVfxController() = default;
    virtual EffectView* Play(VfxType type, const Engine::Vector3& position,
                             std::optional<Engine::Quaternion> rotation = std::nullopt) = 0;
};

}  // namespace Effects
