#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Engine::DI {
class Container;
}
namespace Movra::Ads {
class IAds;
}

namespace Movra::GameCore::Gameplay {

// The game's gate in front of interstitials.
class IAdsDisplayController {
public:
    virtual ~IAdsDisplayController() = default;
    // Asks for an interstitial at `placement`; `onClosed` (may be empty) runs
    // when it is over, or at once when none shows.
    virtual void ShowInterstitial(const std::string& placement, std::function<void()> onClosed) = 0;
};

// Passes every request to the advertising service; the start-level and
// reachability rules come with the ad manager.
class AdsDisplayController final : public IAdsDisplayController {
public:
    explicit AdsDisplayController(Engine::DI::Container& container);

    void ShowInterstitial(const std::string& placement, std::function<void()> onClosed) override;

private:
    std::shared_ptr<::Movra::Ads::IAds> m_ads;
};

}  // namespace Movra::GameCore::Gameplay
