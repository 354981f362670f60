#pragma once

#include <cstdint>
#include <vector>

#include "framework/analytics/RemoteConfig.h"

namespace Movra::ResultScreen {

struct LevelMultipliersItem {
    int m_level = 0;  // 0-based level index
    std::vector<int32_t> m_multipliers;
};
// {"level": .., "multipliers": [..]}, as the remote value writes it.
void to_json(nlohmann::json& out, const LevelMultipliersItem& item);

// The framework money widget's multiplier table (both fields remote).
class LevelMultipliersConfig : public Core::Analytics::RemoteConfig {
public:
    std::vector<LevelMultipliersItem> m_levelMultipliersItems;
    int m_showMultiplierEachLevel = 1;

    // The multiplier offered after the level at 0-based `level`, `tryIndex`
    // offers having been declined in a row (a negative index reads as 0).
    int32_t GetLevelMultiplier(int level, int tryIndex) const;

    static void Register();
};

}  // namespace Movra::ResultScreen
