/*
 * Answers which catalogue entry a level index plays. Indexes inside the list return the authored
 * entry; past its end the configured strategy chooses, or the default rotation here when none is
 * set. GetLevelConfig deals with empty lists and lists without repeat entries first, since the
 * strategies need at least one repeat entry.
 */
#include "framework/gamecore/Levels/LevelsConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "framework/gamecore/Levels/RepeatLevelsConfig.h"

namespace Movra::GameCore::Levels {

void to_json(nlohmann::json& out, const LevelConfig& entry) {
    out = {{"level_id", entry.LevelId}, {"repeat_level", entry.RepeatLevel}, {"sublevel_ids", entry.SubLevels}};
}

// The pointers refer into `levels`, so they hold only while that vector lives and is not changed.
std::vector<const LevelConfig*> RepeatList(const std::vector<LevelConfig>& levels) {
    std::vector<const LevelConfig*> out;
    for (const auto& entry : levels)
        if (entry.RepeatLevel) out.push_back(&entry);
    return out;
}

// Reports the first problem found, with entries numbered from 0.
std::string LevelsConfig::Problem(const std::vector<LevelConfig>& levels) {
    if (levels.empty()) return "the list has no entry";
    bool anyRepeat = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].SubLevels.empty()) return "entry " + std::to_string(i) + " has no sub-level id";
        anyRepeat = anyRepeat || levels[i].RepeatLevel;
    }
    if (!anyRepeat) return "no entry is marked repeat_level";
    return {};
}

bool LevelsConfig::TryGetLevelConfig(LevelConfig& entry, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Levels.size()) return false;
    entry = Levels[static_cast<size_t>(index)];
    return true;
}

LevelConfig LevelsConfig::GetLevelConfig(int levelIndex) {
    if (Levels.empty()) {
        Engine::Log::Error("The level catalogue {} has no entry", DisplayName());
        return {};
    }
    if (levelIndex < 0) {
        Engine::Log::Error("Level index {} is negative; playing the first level", levelIndex);
        levelIndex = 0;
    }
    LevelConfig entry;
    if (TryGetLevelConfig(entry, levelIndex)) return entry;
    // Must come before the strategies: they index the repeat list, some by a remainder of its
    // size, which would divide by zero here.
    if (RepeatList(Levels).empty()) {
        Engine::Log::Error("The level catalogue {} has no entry marked repeat_level; level index {} plays the last entry",
                           DisplayName(), levelIndex);
        return Levels.back();
    }
    if (m_repeatLevelsConfig) return m_repeatLevelsConfig->GetRepeatLevel(levelIndex, Levels);
    return GetRepeatLevel(levelIndex);
}

LevelConfig LevelsConfig::GetRepeatLevel(int level) {
    auto repeat = RepeatList(Levels);
    if (repeat.empty()) return Levels.empty() ? LevelConfig{} : Levels.back();
    const int n = static_cast<int>(Levels.size());
    const int c = static_cast<int>(repeat.size());
    // With 5 entries of which 3 repeat, level 5 gives position 0, level 7 gives 2 and level 8
    // gives 0 again. Adding c keeps the result non-negative for a level below n: level 3 gives -2,
    // then 1.
    int position = ((level - n) % c + c) % c;
    return *repeat[static_cast<size_t>(position)];
}

void LevelsConfig::Inject(Engine::DI::Container& container) {
    if (m_injected) return;
    m_injected = true;
    if (m_repeatLevelsConfig) m_repeatLevelsConfig->Inject(container);
}

}  // namespace Movra::GameCore::Levels
