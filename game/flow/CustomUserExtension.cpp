/*
 * Turns the user's current level index into the id of the level to play, by way of the catalogue.
 */
#include "game/flow/CustomUserExtension.h"

#include "engine/core/Log.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Game::Flow::CustomUserExtension {

std::string CustomGetTargetLevelId(const ::Modules::Core::Modules::Scripts::Model::User::User& user,
                                   const Movra::GameCore::Main::GameCoreConfig& gameConfig) {
    if (!gameConfig.LevelsConfig()) {
        Engine::Log::Error("The game core configuration has no level catalogue");
        return {};
    }
    // front() on an empty list is undefined, hence the test; sub-levels "Level3", "Level4" give
    // "Level3".
    auto entry = gameConfig.LevelsConfig()->GetLevelConfig(user.Data().CurrentLevelIndex.Value());
    return entry.SubLevels.empty() ? std::string() : entry.SubLevels.front();
}

}  // namespace Game::Flow::CustomUserExtension
