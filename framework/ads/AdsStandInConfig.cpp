#include "framework/ads/AdsStandInConfig.h"

namespace Movra::Ads {

void AdsStandInConfig::Register() {
    static auto declaration = Engine::ConfigDeclaration<AdsStandInConfig>("Movra.Ads.AdsStandInConfig");
    static bool once = [] {
        declaration.Field("RewardedOutcome", &AdsStandInConfig::RewardedOutcome)
            .Field("RewardedSeconds", &AdsStandInConfig::RewardedSeconds)
            .Field("InterstitialAvailable", &AdsStandInConfig::InterstitialAvailable);
        return true;
    }();
    (void)once;
}

namespace {
// Declared at start-up too, so the asset validation knows the class.
const bool kDeclared = (AdsStandInConfig::Register(), true);
}  // namespace

}  // namespace Movra::Ads
