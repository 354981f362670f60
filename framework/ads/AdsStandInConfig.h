#pragma once

#include <string>

#include "engine/scene/ConfigAsset.h"

namespace Movra::Ads {

// How the in-memory ads stand-in answers every rewarded request.
class AdsStandInConfig : public Engine::ConfigAsset {
public:
    // "watched": success after RewardedSeconds; "closed": closed unwatched;
    // "error": the error code "-1". Anything else reads as "watched" (with an error logged).
    std::string RewardedOutcome = "watched";
    float RewardedSeconds = 0.3f;  // real seconds a watched video lasts
    bool InterstitialAvailable = true;

    static void Register();
};

}  // namespace Movra::Ads
