/*
 * Maps a world position to progress along z alone and broadcasts it, looking up both end points
 * again on each call.
 */
#include "game/level/LevelProgressController.h"

#include "engine/di/Container.h"
#include "framework/data/GameDataModel.h"
#include "game/level/CustomLevelView.h"

namespace Movra::GameCore::Gameplay {

using ::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel;

LevelProgressController::LevelProgressController(Engine::DI::Container& container)
    : gameDataModel(container.TryResolve<GameDataModel>()) {}

LevelProgressController::LevelProgressController(std::shared_ptr<GameDataModel> model)
    : gameDataModel(std::move(model)) {}

void LevelProgressController::PlayerUpdatePosition(const Engine::Vector3& position) {
    // Without a model no event is raised, so listeners keep their last value.
    if (!gameDataModel) return;
    auto* view = dynamic_cast<CustomLevelView*>(gameDataModel->CustomLevelView.Get());
    if (!view || !view->StartPlayerPoint() || !view->FinishPoint()) return;
    const float start = view->StartPlayerPoint()->GetTransform()->Position().z;
    const float finish = view->FinishPoint()->GetTransform()->Position().z;
    // With start at z 10 and finish at z 60, z 35 gives 0.5, z 5 gives 0 and z 70 gives 1.
    OnLevelProgressChanged.Invoke(Engine::Clamp01(Engine::InverseLerp(start, finish, position.z)));
}

}  // namespace Movra::GameCore::Gameplay
