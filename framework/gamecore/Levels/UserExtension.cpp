/*
 * Turns the user's two progress indexes into the id of the sub-level to start: the level index
 * picks a catalogue entry and the sub-level index picks an id inside it.
 */
#include "framework/gamecore/Levels/UserExtension.h"

#include "engine/core/Log.h"
#include "framework/data/User.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/Levels/LevelsConfig.h"

namespace Movra::GameCore::Levels::UserExtension {

std::string GetTargetLevelId(const ::Modules::Core::Modules::Scripts::Model::User::User& user,
                             const Main::GameCoreConfig& gameConfig) {
    if (!gameConfig.LevelsConfig()) {
        Engine::Log::Error("The game core configuration has no level catalogue");
        return {};
    }
    const int levelIndex = user.Data().CurrentLevelIndex.Value();
    const int subLevelIndex = user.Data().CurrentSubLevel.Value();
    LevelConfig entry = gameConfig.LevelsConfig()->GetLevelConfig(levelIndex);
    const int count = static_cast<int>(entry.SubLevels.size());
    // The range check comes before the cast to size_t, since a negative index would turn into a
    // huge one. With three sub-levels, index 2 gives the last id, while 3 or -1 is logged and
    // gives the first.
    if (subLevelIndex >= 0 && subLevelIndex < count) return entry.SubLevels[static_cast<size_t>(subLevelIndex)];
    Engine::Log::Error("Can't start levelIndex({}) with subLevelIndex({}), because total sublevels {}", levelIndex,
                       subLevelIndex, count);
    return entry.SubLevels.empty() ? std::string() : entry.SubLevels.front();
}

}  // namespace Movra::GameCore::Levels::UserExtension
