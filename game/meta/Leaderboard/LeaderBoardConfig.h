#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/ConfigAsset.h"

namespace Game::UI::Widgets::Leaderboard {

// A flag a row can show: the country and the image's resource path.
struct FlagInfo {
    std::string countryCode;
    std::string flagPath;  // may end in ".png"
};

// The simulated board: its size, how bots score, the names and flags they
// draw from. Its rules (checked when the asset is read, and again by the
// provider): maxPlaces - placesToShow < startPlayerPlace <= maxPlaces with
// placesToShow >= 1, and 0 <= minBotIncreasePoints <= maxBotIncreasePoints.
class LeaderBoardConfig final : public Engine::ConfigAsset {
public:
    int32_t maxPlaces = 999;            // the lowest place
    int32_t minBotIncreasePoints = 1;   // smallest score gap between invented bots
    int32_t maxBotIncreasePoints = 2;   // largest gap (inclusive)
    int32_t startPlayerPlace = 997;     // the player's place on a fresh board
    int32_t placesToShow = 5;           // rows kept and shown
    std::vector<FlagInfo> flagInfos;
    std::string defaultPlayerFlag = "US";
    std::vector<std::string> botNames;

    int32_t MaxPlaces() const { return maxPlaces; }
    int32_t MinBotIncreasePoints() const { return minBotIncreasePoints; }
    int32_t MaxBotIncreasePoints() const { return maxBotIncreasePoints; }
    int32_t StartPlayerPlace() const { return startPlayerPlace; }
    int32_t PlacesToShow() const { return placesToShow; }
    const std::vector<FlagInfo>& FlagInfos() const { return flagInfos; }
    const std::string& DefaultPlayerFlag() const { return defaultPlayerFlag; }
    const std::vector<std::string>& BotNames() const { return botNames; }

    // The first flag of the country, else the first flag, else empty strings.
    FlagInfo GetFlagInfo(const std::string& countryCode) const;
    // Uniform draws; empty when the list is.
    FlagInfo GetRandomFlag() const;
    std::string GetRandomName() const;

    // The rules above, each alone.
    bool PlacesHold() const;
    bool GapsHold() const;
};

}  // namespace Game::UI::Widgets::Leaderboard
