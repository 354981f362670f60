/*
 * Edits the board record in memory and persists it through Save, which skips the flush when Inject
 * found no settings store.
 */
#include "game/meta/Leaderboard/LeaderBoardData.h"

#include <algorithm>
#include <limits>

#include "engine/di/Container.h"

namespace Game::UI::Widgets::Leaderboard::Data {

void LeaderBoardData::Inject(Engine::DI::Container& container) {
    DataModel<>::Inject(container);
    m_store = container.TryResolve<Engine::Platform::ISettingsStore>();
}

void LeaderBoardData::UpdateLeaderBoardInfo(std::vector<LeaderBoardInfo> values) {
    Data().LeaderBoardInfos = std::move(values);
    Save();
}

void LeaderBoardData::AddPlayerPoints(int32_t playerPoints) {
    // Summed in 64 bits, then clamped: 2147483647 + 1 stays 2147483647.
    const int64_t sum = static_cast<int64_t>(Data().PlayerPoints) + playerPoints;
    Data().PlayerPoints = static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // The provider sorts by row points, so the player's row must follow the total.
    for (auto& row : Data().LeaderBoardInfos)
        if (row.isPlayer) row.points = Data().PlayerPoints;
    Save();
}

void LeaderBoardData::Save() {
    DataModel<>::Save();
    if (m_store) m_store->Save();
}

}  // namespace Game::UI::Widgets::Leaderboard::Data
