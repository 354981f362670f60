#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Movra::GameCore::Gameplay {

// The level's trampoline finale as the level view hands over to it: once
// activated it ends with OnFail or OnComplete, each with the bounces made.
class TrampolineAbility : public Engine::Component {
public:
    // Where the hero is put to start bouncing.
    Engine::Ref<Engine::GameObject> playerStartPoint;

    Engine::Event<int32_t> OnFail;
    Engine::Event<int32_t> OnComplete;

    Engine::GameObject* PlayerStartPoint() const { return playerStartPoint.Get(); }
    virtual void Activate() = 0;
};

}  // namespace Movra::GameCore::Gameplay
