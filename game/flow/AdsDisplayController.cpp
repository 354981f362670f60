#include "game/flow/AdsDisplayController.h"

#include "engine/di/Container.h"
#include "framework/ads/IAds.h"

namespace Movra::GameCore::Gameplay {

AdsDisplayController::AdsDisplayController(Engine::DI::Container& container)
    : m_ads(container.TryResolve<::Movra::Ads::IAds>()) {}

void AdsDisplayController::ShowInterstitial(const std::string& placement, std::function<void()> onClosed) {
    if (m_ads) (void)m_ads->ShowInterstitial(placement);
    // The recorder shows nothing, so nothing is left to wait for.
    if (onClosed) onClosed();
}

}  // namespace Movra::GameCore::Gameplay
