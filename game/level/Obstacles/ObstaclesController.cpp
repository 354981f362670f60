/*
 * Initializes the listed obstacles in list order, skipping empty references, and hands the same
 * list to the shared authoring helpers for filling and checking.
 */
#include "game/level/Obstacles/ObstaclesController.h"

#include "engine/scene/GameObject.h"
#include "game/level/AuthoredList.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void ObstaclesController::Initialize() {
    for (auto& obstacle : allObstacles)
        if (BaseObstacle* o = obstacle.Get()) o->Init();
}

void ObstaclesController::Validate() { Game::Level::FillFromChildren(*this, allObstacles); }

void ObstaclesController::CheckAuthoring(std::vector<std::string>& problems) const {
    Game::Level::CheckAgainstChildren(*this, allObstacles, "allObstacles", problems);
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
