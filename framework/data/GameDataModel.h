#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "framework/data/DataModel.h"

namespace Modules::Core::Modules::Scripts::Model::GameData {

struct GameData {
    template <typename S>
    static void Describe(S&) {}
};

// Shared game data; only an empty object reaches the store. The level view
// now shown is held by the game layer (it is not part of the record).
class GameDataModel final : public Movra::Storage::DataModel<GameData>, public Movra::Storage::IAutoBindDataModel {
public:
    // The level view currently initialised; reads null once it is destroyed.
    Engine::Ref<Engine::Component> CustomLevelView;
};

}  // namespace Modules::Core::Modules::Scripts::Model::GameData
