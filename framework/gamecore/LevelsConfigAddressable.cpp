/*
 * Finds a level's asset key by a linear search over the names, leaving the output untouched on
 * failure.
 */
#include "framework/gamecore/LevelsConfigAddressable.h"

namespace Movra::GameCore::Gameplay {

bool LevelsConfigAddressable::TryGetLevel(const std::string& levelId, Engine::AssetKey& out) const {
    for (size_t i = 0; i < LevelInfos.size(); ++i) {
        if (LevelInfos[i].Name != levelId) continue;
        // Levels may be shorter than LevelInfos. The first name match decides, so a later
        // duplicate is not tried.
        if (i >= Levels.size() || !Levels[i].IsSet()) return false;
        out = Levels[i].key;
        return true;
    }
    return false;
}

}  // namespace Movra::GameCore::Gameplay
