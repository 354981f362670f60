#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Engine::DI {
class Container;
}
namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}

namespace Movra::GameCore::Gameplay {

// Turns the hero's depth into the level's 0..1 progress: 0 at the start
// point, 1 at the finish point (the finish trigger's near edge).
class LevelProgressController {
public:
    explicit LevelProgressController(Engine::DI::Container& container);
    LevelProgressController(std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> model);

    Engine::Event<float> OnLevelProgressChanged;

    // Called by the hero every frame; nothing while no level view is shown.
    void PlayerUpdatePosition(const Engine::Vector3& position);

private:
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameDataModel;
};

}  // namespace Movra::GameCore::Gameplay
