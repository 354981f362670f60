#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "game/meta/Leaderboard/LeaderBoardConfig.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"

namespace Engine::DI {
class Container;
}

namespace Game::UI::Widgets::Leaderboard {

// The simulated board: the player's window of `placesToShow` rows, with bots
// invented above as the player overtakes them. The window's invariant, kept
// by every change: exactly one player row at PlayerPlace, rows lowest score
// first with places consecutive (one apart, the highest score at the lowest
// place number), all within 1 .. maxPlaces; the player's place never rises.
// Below the top of the board the player keeps to the middle row (the lower
// of the two for an even count).
class LeaderBoardProvider final : public Engine::DI::IInitializable {
public:
    // The points of the level just won (the level's coins), set before CalculatePoints.
    static int32_t WinPoints;

    // Resolves the config (defaults, with an error, when none is bound) and the record.
    explicit LeaderBoardProvider(Engine::DI::Container& container);
    LeaderBoardProvider(const LeaderBoardConfig* config, std::shared_ptr<Data::LeaderBoardData> data);

    // Loads the record; makes the start window when it has none, and a new
    // one (keeping the player's points, and the place when it is on the
    // board) when the stored rows break the invariant.
    void Initialize() override;
    // AddPlayerPoints(WinPoints).
    void CalculatePoints();
    // Adds a won level's points and moves the window past the rows overtaken.
    // Negative points count as 0 (a warning): the place never rises.
    void AddPlayerPoints(int32_t playerPoints);

    // The settings the board runs on: the bound config with every broken
    // rule replaced by its defaults.
    const LeaderBoardConfig& Config() const { return m_config; }
    // Why the stored rows are not a window the board can move, or empty.
    std::string WindowProblem() const;

private:
    // A window around the player's place (the start place when it is not on
    // the board) with the player's points; bots above score more.
    void MakeWindow();
    // MakeWindow, with an error, when the stored rows break the invariant.
    void RepairWindow();
    int32_t NextGap();

    LeaderBoardConfig m_config;
    std::shared_ptr<Data::LeaderBoardData> m_data;
};

}  // namespace Game::UI::Widgets::Leaderboard
