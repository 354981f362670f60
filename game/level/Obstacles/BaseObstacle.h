#pragma once

#include "engine/scene/Object.h"
#include "game/level/Obstacles/BaseObstacleMovement.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// Something on the course in the hero's way; Init() sets it moving.
class BaseObstacle : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.BaseObstacle"; }

    Engine::Ref<BaseObstacleMovement> obstacleMovement;  // may be absent

    virtual void Init();
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
