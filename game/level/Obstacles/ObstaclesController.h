/*
 * Declares the level component that holds the obstacle list. Initialize starts the obstacles from
 * it, while Validate and CheckAuthoring work on the list itself.
 */
#pragma once

#include <vector>

#include "engine/scene/Object.h"
#include "game/level/BaseLevelComponent.h"
#include "game/level/Obstacles/BaseObstacle.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// The level's obstacles, set moving when the level is shown.
class ObstaclesController final : public BaseLevelComponent {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.ObstaclesController"; }

    std::vector<Engine::Ref<BaseObstacle>> allObstacles;

    void Initialize() override;
    void Validate() override;
    // Initialize subscribes to nothing here, so there is nothing to undo.
    void DeInitialize() override {}
    void CheckAuthoring(std::vector<std::string>& problems) const override;
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
