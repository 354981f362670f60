#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/SettingsStore.h"
#include "framework/data/DataModel.h"

namespace Game::UI::Widgets::Leaderboard::Data {

// One row of the board.
struct LeaderBoardInfo {
    int32_t place = 0;
    std::string username;
    std::string flagId;  // a flag's flagPath
    int32_t points = 0;
    bool isPlayer = false;

    bool operator==(const LeaderBoardInfo&) const = default;

    template <typename S>
    static void Describe(S& s) {
        s.Member("place", &LeaderBoardInfo::place);
        s.Member("username", &LeaderBoardInfo::username);
        s.Member("flagId", &LeaderBoardInfo::flagId);
        s.Member("points", &LeaderBoardInfo::points);
        s.Member("isPlayer", &LeaderBoardInfo::isPlayer);
    }
};

// The stored board: the player's total and place, and the window of rows
// around the player, lowest score first.
struct LeaderBoardDataModel {
    int32_t PlayerPoints = 0;
    int32_t PlayerPlace = 0;
    std::vector<LeaderBoardInfo> LeaderBoardInfos;

    template <typename S>
    static void Describe(S& s) {
        s.Member("PlayerPoints", &LeaderBoardDataModel::PlayerPoints);
        s.Member("PlayerPlace", &LeaderBoardDataModel::PlayerPlace);
        s.Member("LeaderBoardInfos", &LeaderBoardDataModel::LeaderBoardInfos);
    }
};

// The board's record. Every change saves it and flushes the settings store.
class LeaderBoardData final : public Movra::Storage::DataModel<LeaderBoardDataModel> {
public:
    void Inject(Engine::DI::Container& container) override;

    int32_t PlayerPoints() const { return Data().PlayerPoints; }
    int32_t PlayerPlace() const { return Data().PlayerPlace; }
    void SetPlayerPlace(int32_t place) { Data().PlayerPlace = place; }
    const std::vector<LeaderBoardInfo>& LeaderBoardInfos() const { return Data().LeaderBoardInfos; }

    // Replaces the stored rows and saves.
    void UpdateLeaderBoardInfo(std::vector<LeaderBoardInfo> values);
    // Adds to the total (saturating at the int32 maximum), gives the player's
    // rows the new total and saves.
    void AddPlayerPoints(int32_t playerPoints);
    // Saves the record, then flushes the settings store.
    void Save();

private:
    std::shared_ptr<Engine::Platform::ISettingsStore> m_store;
};

}  // namespace Game::UI::Widgets::Leaderboard::Data
