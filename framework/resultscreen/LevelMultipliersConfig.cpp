/*
 * Looks up which reward multiplier a level offers, and declares the table and its interval as
 * remote-config fields. A level with its own row uses that row; a level beyond the highest row
 * gets a random row at a fixed interval. 1 is the answer wherever nothing is offered.
 */
#include "framework/resultscreen/LevelMultipliersConfig.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Movra::ResultScreen {

void to_json(nlohmann::json& out, const LevelMultipliersItem& item) {
    out = nlohmann::json{{"level", item.m_level}, {"multipliers", item.m_multipliers}};
}

int32_t LevelMultipliersConfig::GetLevelMultiplier(int level, int tryIndex) const {
    if (m_levelMultipliersItems.empty()) return 1;
    const LevelMultipliersItem* item = nullptr;
    // The first row wins when two rows name the same level.
    for (const auto& candidate : m_levelMultipliersItems)
        if (candidate.m_level == level) {
            item = &candidate;
            break;
        }
    if (!item) {
        int max = m_levelMultipliersItems.front().m_level;
        for (const auto& candidate : m_levelMultipliersItems) max = std::max(max, candidate.m_level);
        // A level without a row that lies below the highest row is a gap in the table and offers
        // nothing.
        if (max >= level + 1) return 1;
        if (m_showMultiplierEachLevel < 1) {
            // Past the table the offer comes every N levels; N below 1 cannot be divided by.
            Engine::Log::Warning("LevelMultipliersConfig: m_showMultiplierEachLevel {} is below 1; no multiplier past the table",
                                 m_showMultiplierEachLevel);
            return 1;
        }
        // With a highest row of 5 and an interval of 3, level 6 gives 2 steps and no offer, level
        // 7 gives 3 and an offer, and the next comes at level 10. The sum is done in 64 bits so
        // that extreme levels cannot overflow.
        const long long steps = static_cast<long long>(level) - max + 1;
        if (steps % m_showMultiplierEachLevel != 0) return 1;
        item = &m_levelMultipliersItems[static_cast<size_t>(
            Engine::Random::Range(0, static_cast<int>(m_levelMultipliersItems.size())))];
    }
    const auto& multipliers = item->m_multipliers;
    if (multipliers.empty()) return 1;
    if (tryIndex < 0) tryIndex = 0;
    // An index past the end stays on the last entry: with {5, 3, 2}, index 1 gives 3 and index 7
    // gives 2.
    return multipliers[std::min(static_cast<size_t>(tryIndex), multipliers.size() - 1)];
}

void LevelMultipliersConfig::Register() {
    // The static initializer makes repeated calls harmless: the declarations run once.
    static bool once = [] {
        [[maybe_unused]] static const auto item = Engine::RecordDeclaration<LevelMultipliersItem>("Movra.ResultScreen.LevelMultipliersItem")
                                     .Field("level", &LevelMultipliersItem::m_level)
                                     .Field("multipliers", &LevelMultipliersItem::m_multipliers);
        using Core::Analytics::RemoteIntField;
        using Core::Analytics::RemoteJSONField;
        [[maybe_unused]] static const auto config =
            Core::Analytics::RemoteConfigDeclaration<LevelMultipliersConfig>("Movra.ResultScreen.LevelMultipliersConfig")
                .Field("m_levelMultipliersItems", &LevelMultipliersConfig::m_levelMultipliersItems,
                       RemoteJSONField("levels_multipliers_config_list"))
                .Field("m_showMultiplierEachLevel", &LevelMultipliersConfig::m_showMultiplierEachLevel,
                       RemoteIntField("show_multiplier_each_level"));
        return true;
    }();
    (void)once;
}

}  // namespace Movra::ResultScreen
