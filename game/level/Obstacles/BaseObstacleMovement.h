#pragma once

#include "engine/scene/Component.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// How an obstacle moves; the movements run on the physics step, so a moving
// obstacle's kinematic body pushes the hero with its true velocity.
class BaseObstacleMovement : public Engine::Component {
public:
    virtual void StartMove() {}
    virtual void StopMove() {}
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
