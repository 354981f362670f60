#include "game/meta/Leaderboard/LeaderBoardProvider.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"

namespace Game::UI::Widgets::Leaderboard {

using Data::LeaderBoardInfo;

int32_t LeaderBoardProvider::WinPoints = 0;

namespace {

constexpr const char* kPlayerName = "YOU";

int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The row the player keeps to below the top: the middle one, the lower of
// the two for an even count, so that a bot is always left above to pass.
int MiddleRow(int rows) { return (rows - 1) / 2; }

int PlayerIndex(const std::vector<LeaderBoardInfo>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isPlayer) return static_cast<int>(i);
    return -1;
}

// Copies the config, replacing each broken rule's fields by their defaults;
// every replacement is an error naming the field.
void Validate(const LeaderBoardConfig* source, LeaderBoardConfig& out) {
    const LeaderBoardConfig defaults;
    if (!source) {
        Engine::Log::Error("LeaderBoardProvider: no LeaderBoardConfig is bound; the defaults apply and bots are named \"\"");
        return;
    }
    const std::string name = source->DisplayName().empty() ? "LeaderBoardConfig" : source->DisplayName();
    out.maxPlaces = source->maxPlaces;
    out.minBotIncreasePoints = source->minBotIncreasePoints;
    out.maxBotIncreasePoints = source->maxBotIncreasePoints;
    out.startPlayerPlace = source->startPlayerPlace;
    out.placesToShow = source->placesToShow;
    out.flagInfos = source->flagInfos;
    out.defaultPlayerFlag = source->defaultPlayerFlag;
    out.botNames = source->botNames;

    if (!out.PlacesHold()) {
        const char* field = out.placesToShow < 1 ? "placesToShow"
                            : out.maxPlaces < out.placesToShow ? "maxPlaces"
                                                               : "startPlayerPlace";
        Engine::Log::Error(
            "{}: {} breaks maxPlaces - placesToShow < startPlayerPlace <= maxPlaces (maxPlaces {}, placesToShow {}, "
            "startPlayerPlace {}); the default places apply ({}, {}, {})",
            name, field, out.maxPlaces, out.placesToShow, out.startPlayerPlace, defaults.maxPlaces,
            defaults.placesToShow, defaults.startPlayerPlace);
        out.maxPlaces = defaults.maxPlaces;
        out.placesToShow = defaults.placesToShow;
        out.startPlayerPlace = defaults.startPlayerPlace;
    }
    if (!out.GapsHold()) {
        const char* field = out.minBotIncreasePoints < 0 ? "minBotIncreasePoints" : "maxBotIncreasePoints";
        Engine::Log::Error(
            "{}: {} breaks 0 <= minBotIncreasePoints <= maxBotIncreasePoints ({}, {}); the default gaps apply ({}, {})",
            name, field, out.minBotIncreasePoints, out.maxBotIncreasePoints, defaults.minBotIncreasePoints,
            defaults.maxBotIncreasePoints);
        out.minBotIncreasePoints = defaults.minBotIncreasePoints;
        out.maxBotIncreasePoints = defaults.maxBotIncreasePoints;
    }
    if (out.botNames.empty()) Engine::Log::Error("{}: botNames is empty; bots are named \"\"", name);
    if (out.flagInfos.empty()) Engine::Log::Error("{}: flagInfos is empty; rows show the flag \"\"", name);
}

}  // namespace

LeaderBoardProvider::LeaderBoardProvider(Engine::DI::Container& container)
    : LeaderBoardProvider(container.TryResolve<LeaderBoardConfig>().get(), container.Resolve<Data::LeaderBoardData>()) {}

LeaderBoardProvider::LeaderBoardProvider(const LeaderBoardConfig* config, std::shared_ptr<Data::LeaderBoardData> data)
    : m_data(std::move(data)) {
    Validate(config, m_config);
}

void LeaderBoardProvider::Initialize() {
    m_data->Load();
    if (m_data->LeaderBoardInfos().empty()) {
        MakeWindow();
        return;
    }
    RepairWindow();
}

void LeaderBoardProvider::RepairWindow() {
    const std::string problem = WindowProblem();
    if (problem.empty()) return;
    Engine::Log::Error("LeaderBoardData: the stored rows are not a board window ({}); a new window is made keeping {} "
                       "points",
                       problem, m_data->PlayerPoints());
    MakeWindow();
}

void LeaderBoardProvider::CalculatePoints() { AddPlayerPoints(WinPoints); }

std::string LeaderBoardProvider::WindowProblem() const {
    const auto& rows = m_data->LeaderBoardInfos();
    const int32_t n = m_config.placesToShow;
    if (static_cast<int64_t>(rows.size()) != n)
        return std::to_string(rows.size()) + " rows where " + std::to_string(n) + " are shown";
    const auto players = std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.isPlayer; });
    if (players != 1) return std::to_string(players) + " player rows";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].isPlayer && rows[i].place != m_data->PlayerPlace())
            return "the player's row is at place " + std::to_string(rows[i].place) + ", the record says " +
                   std::to_string(m_data->PlayerPlace());
        if (rows[i].place < 1 || rows[i].place > m_config.maxPlaces)
            return "place " + std::to_string(rows[i].place) + " is off the board";
        if (i > 0 && (rows[i].place != rows[i - 1].place - 1 || rows[i].points < rows[i - 1].points))
            return "rows " + std::to_string(i - 1) + " and " + std::to_string(i) + " are out of order";
    }
    return {};
}

int32_t LeaderBoardProvider::NextGap() {
    // Inclusive of the maximum, which may be the int32 maximum itself.
    return Engine::Random::Range(m_config.minBotIncreasePoints - 1, m_config.maxBotIncreasePoints) + 1;
}

void LeaderBoardProvider::MakeWindow() {
    const int32_t n = m_config.placesToShow;
    const int32_t maxPlaces = m_config.maxPlaces;
    const int32_t start = m_config.startPlayerPlace;
    // A fresh board starts at startPlayerPlace; a rebuilt one keeps a place
    // still on the board. The player takes the middle row where the board
    // allows (higher at its top, lower at its bottom), so there are bots to pass.
    const int32_t stored = m_data->PlayerPlace();
    const int32_t place = stored >= 1 && stored <= maxPlaces ? stored : start;
    const int32_t playerIndex = std::min(std::max(MiddleRow(n), n - place), maxPlaces - place);

    const int32_t points = m_data->PlayerPoints();
    int32_t score = points;
    std::vector<LeaderBoardInfo> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        LeaderBoardInfo row;
        row.place = place + playerIndex - i;
        if (i > playerIndex) score = SaturatingAdd(score, NextGap());  // rows above the player score more
        if (i == playerIndex) {
            row.username = kPlayerName;
            row.flagId = m_config.GetFlagInfo(m_config.defaultPlayerFlag).flagPath;
            row.isPlayer = true;
        } else {
            row.username = m_config.GetRandomName();
            row.flagId = m_config.GetRandomFlag().flagPath;
        }
        row.points = score;
        rows.push_back(std::move(row));
    }
    m_data->SetPlayerPlace(place);
    m_data->UpdateLeaderBoardInfo(std::move(rows));
}

void LeaderBoardProvider::AddPlayerPoints(int32_t playerPoints) {
    if (playerPoints < 0) {
        Engine::Log::Warning("LeaderBoardProvider: {} points counted as 0 (a win never lowers the score)", playerPoints);
        playerPoints = 0;
    }
    RepairWindow();
    m_data->AddPlayerPoints(playerPoints);

    std::vector<LeaderBoardInfo> rows = m_data->LeaderBoardInfos();
    const int before = PlayerIndex(rows);
    // Equal points keep their order, so an equal score does not overtake.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.points < b.points; });
    const int k = PlayerIndex(rows);
    const int passed = k - before;

    const int32_t playerPlace = m_data->PlayerPlace();
    if (playerPlace == 1) return;  // the top: only the total grows
    if (passed == 0) {
        m_data->Save();
        return;
    }
    const int32_t q = std::max(playerPlace - passed, 1);

    // The player's new row: the middle one, higher when the window reaches the
    // top of the board, and never above the rows it has below it.
    const int n = static_cast<int>(rows.size());
    const int j = std::min(std::max(MiddleRow(n), n - q), k);
    // Rows below the player beyond j leave; as many bots are invented above.
    const int drop = k - j;
    // The five-row board drops the rows just above its lowest one, which
    // stays; other sizes drop from the bottom.
    const int from = n == 5 ? std::max(drop - 1, 0) : 0;
    rows.erase(rows.begin() + from, rows.begin() + from + drop);
    int32_t top = rows.back().points;
    for (int t = 0; t < drop; ++t) {
        LeaderBoardInfo bot;
        top = SaturatingAdd(top, NextGap());
        bot.points = top;
        bot.flagId = m_config.GetRandomFlag().flagPath;
        bot.username = m_config.GetRandomName();
        rows.push_back(std::move(bot));
    }
    for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)].place = q + j - i;

    m_data->UpdateLeaderBoardInfo(std::move(rows));
    m_data->SetPlayerPlace(q);
    m_data->Save();
}

}  // namespace Game::UI::Widgets::Leaderboard
