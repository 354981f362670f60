#pragma once

#include "engine/scene/Component.h"

namespace Movra::GameCore::Gameplay {

// A piece of the level the level view drives: initialised when the level is
// shown, restored on a revive, released when the level is hidden.
class BaseLevelComponent : public Engine::Component {
public:
    virtual void Initialize() = 0;
    // Authoring: fills the component's lists from the objects below it.
    virtual void Validate() = 0;
    virtual void DeInitialize() = 0;
    virtual void Revive() {}
};

}  // namespace Movra::GameCore::Gameplay
