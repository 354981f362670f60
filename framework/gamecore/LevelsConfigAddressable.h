#pragma once

#include <string>
#include <vector>

#include "engine/scene/ConfigAsset.h"
#include "engine/scene/Fields.h"

namespace Movra::GameCore::Gameplay {

// Level id -> level asset: two parallel lists; the asset of an id is the
// element of Levels at the position of the first LevelInfos entry named so.
class LevelsConfigAddressable : public Engine::ConfigAsset {
public:
    struct LevelInfo {
        std::string Name;             // the level id
        bool NeedInstantiate = true;  // not consulted
    };

    std::vector<Engine::AssetRef<Engine::Asset>> Levels;
    std::vector<LevelInfo> LevelInfos;

    // False when no entry is named `levelId` or its position has no asset.
    bool TryGetLevel(const std::string& levelId, Engine::AssetKey& out) const;
};

}  // namespace Movra::GameCore::Gameplay
