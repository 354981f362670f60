/*
 * Declares the board's settings to the asset reader, with their limits, and answers lookups on
 * them. A limit on one field stands beside that field, while rules across fields are Check entries
 * calling PlacesHold and GapsHold, which the provider calls again on its own copy. The lookups
 * accept empty lists, because a provider without a bound config runs on defaults whose lists are
 * empty.
 */
#include "game/meta/Leaderboard/LeaderBoardConfig.h"

#include "engine/core/Random.h"

namespace Game::UI::Widgets::Leaderboard {

RAGFLIP_RECORD(FlagInfo, "Game.UI.Widgets.Leaderboard.FlagInfo")
    .Field("countryCode", &FlagInfo::countryCode)
    .Field("flagPath", &FlagInfo::flagPath);
RAGFLIP_CONFIG(LeaderBoardConfig, "Game.UI.Widgets.Leaderboard.LeaderBoardConfig")
    .Field("maxPlaces", &LeaderBoardConfig::maxPlaces)
    .AtLeast(1)
    .Field("minBotIncreasePoints", &LeaderBoardConfig::minBotIncreasePoints)
    .NonNegative()
    .Field("maxBotIncreasePoints", &LeaderBoardConfig::maxBotIncreasePoints)
    .NonNegative()
    .Field("startPlayerPlace", &LeaderBoardConfig::startPlayerPlace)
    .AtLeast(1)
    .Field("placesToShow", &LeaderBoardConfig::placesToShow)
    .AtLeast(1)
    .Field("flagInfos", &LeaderBoardConfig::flagInfos)
    .Field("defaultPlayerFlag", &LeaderBoardConfig::defaultPlayerFlag)
    .Field("botNames", &LeaderBoardConfig::botNames)
    .Check("startPlayerPlace", "must satisfy maxPlaces - placesToShow < startPlayerPlace <= maxPlaces",
           [](const LeaderBoardConfig& c) { return c.PlacesHold(); })
    .Check("maxBotIncreasePoints", "must not be below minBotIncreasePoints",
           [](const LeaderBoardConfig& c) { return c.GapsHold(); })
    .Check("botNames", "must not be empty", [](const LeaderBoardConfig& c) { return !c.botNames.empty(); })
    .Check("flagInfos", "must not be empty", [](const LeaderBoardConfig& c) { return !c.flagInfos.empty(); });

FlagInfo LeaderBoardConfig::GetFlagInfo(const std::string& countryCode) const {
    for (const auto& flag : flagInfos)
        if (flag.countryCode == countryCode) return flag;
    return flagInfos.empty() ? FlagInfo{} : flagInfos.front();
}

FlagInfo LeaderBoardConfig::GetRandomFlag() const {
    if (flagInfos.empty()) return {};
    // Range leaves out its upper bound, so three flags give index 0, 1 or 2. An empty list has no
    // valid index and must return before the draw.
    return flagInfos[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(flagInfos.size())))];
}

std::string LeaderBoardConfig::GetRandomName() const {
    if (botNames.empty()) return {};
    return botNames[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(botNames.size())))];
}

bool LeaderBoardConfig::PlacesHold() const {
    // Widened first, since this runs before placesToShow is checked and a negative one could
    // overflow int32. The defaults give 999 - 5 = 994, so start places 995 to 999 pass.
    const int64_t lowestShown = static_cast<int64_t>(maxPlaces) - placesToShow;
    return placesToShow >= 1 && maxPlaces >= placesToShow && lowestShown < startPlayerPlace &&
           startPlayerPlace <= maxPlaces;
}

bool LeaderBoardConfig::GapsHold() const {
    return minBotIncreasePoints >= 0 && minBotIncreasePoints <= maxBotIncreasePoints;
}

}  // namespace Game::UI::Widgets::Leaderboard
