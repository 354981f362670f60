/*
 * Starts an obstacle through its optional movement; without one, Init does nothing.
 */
#include "game/level/Obstacles/BaseObstacle.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void BaseObstacle::Init() {
    if (BaseObstacleMovement* movement = obstacleMovement.Get()) movement->StartMove();
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
