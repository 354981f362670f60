#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "framework/analytics/RemoteConfig.h"

namespace Movra::GameCore::Levels {

class RepeatLevelsConfig;

// The level catalogue: which entry is played for a 0-based level index. The
// first indexes map to the authored entries in order; later ones go through
// the repeat strategy over the entries marked repeatable (the repeat list).
// The entry list is remote under "levels_config_list".
class LevelsConfig : public Core::Analytics::RemoteConfig, public Engine::DI::IInjectable {
public:
    struct LevelConfig {
        std::string LevelId;                 // "level_id": the entry's name (matches entries)
        bool RepeatLevel = true;             // "repeat_level": takes part in the repeat strategies
        std::vector<std::string> SubLevels;  // "sublevel_ids": level ids played one after another
        bool operator==(const LevelConfig&) const = default;
    };

    std::shared_ptr<RepeatLevelsConfig> m_repeatLevelsConfig;  // null: the default strategy
    std::vector<LevelConfig> Levels;

    // The entry of the index; stable for a given index (the stateful
    // strategies remember their draws). Never fails: a catalogue without
    // entries answers an empty entry, one without repeat entries the last
    // entry, each with an error logged.
    virtual LevelConfig GetLevelConfig(int levelIndex);
    virtual bool TryGetLevelConfig(LevelConfig& entry, int index) const;
    // The default strategy: repeat entry (level - n) mod c.
    virtual LevelConfig GetRepeatLevel(int level);

    // Passes the container on to the strategy (once).
    void Inject(Engine::DI::Container& container) override;

    // Why a list cannot be a catalogue (no entry, an entry without sub-levels,
    // no repeat entry), or empty when it can.
    static std::string Problem(const std::vector<LevelConfig>& levels);

private:
    bool m_injected = false;
};

using LevelConfig = LevelsConfig::LevelConfig;

void to_json(nlohmann::json& out, const LevelConfig& entry);

// The entries with RepeatLevel set, in catalogue order.
std::vector<const LevelConfig*> RepeatList(const std::vector<LevelConfig>& levels);

}  // namespace Movra::GameCore::Levels
