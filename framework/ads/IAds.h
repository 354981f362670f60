#pragma once

#include <functional>
#include <string>

namespace Movra::Core::Ads {

// What game code asks of advertising. The callbacks of a rewarded request may
// each be empty; `onError` receives the error code.
class IAds {
public:
    using Callback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& code)>;

    virtual ~IAds() = default;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess,
                                      ErrorCallback onError, const std::string& placement) = 0;
    // True when an interstitial is being shown.
    virtual bool ShowInterstitial(const std::string& placement) = 0;
    virtual void ClearInterstitialTimer() = 0;
    virtual void StopInterstitialCooldown() = 0;
};

}  // namespace Movra::Core::Ads
