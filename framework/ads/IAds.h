/*
 * Defines the contract between game code and whatever serves the ads. Outcomes come back in two
 * ways: callbacks belong to a single rewarded request, while events tell every subscriber.
 * ShowInterstitial takes no callbacks and answers through its return value.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "framework/analytics/IAnalytics.h"

namespace Movra::Ads {

// What game code asks of advertising; no code above this knows which service
// (or stand-in) answers.
class IAds {
public:
    using Callback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& errorCode)>;

    virtual ~IAds() = default;

    // ---- events ----
    virtual Engine::Event<bool>& EventRewardedVideoAvailabilityChanged() = 0;
    virtual Engine::Event<>& EventRewardedVideoAdShowFailed() = 0;
    // AdsStandIn raises this before looking at the skip switch, but not for a request refused as
    // busy.
    virtual Engine::Event<>& EventRewardedVideoAdRequested() = 0;
    virtual Engine::Event<>& EventRewardedVideoAdStarted() = 0;
    virtual Engine::Event<>& EventRewardedVideoAdRewarded() = 0;
    virtual Engine::Event<>& EventRewardedVideoAdClicked() = 0;
    // AdsStandIn raises this instead of the rewarded event when a video ends closed; the closed
    // event follows in both cases.
    virtual Engine::Event<>& EventRewardedVideoAdCanceled() = 0;
    virtual Engine::Event<>& EventRewardedVideoAdClosed() = 0;
    virtual Engine::Event<>& EventInterstitialAdRequested() = 0;
    virtual Engine::Event<>& EventInterstitialAdClicked() = 0;
    virtual Engine::Event<>& EventInterstitialAdClosed() = 0;
    virtual Engine::Event<>& EventInterstitialAdShowFailed() = 0;
    virtual Engine::Event<>& EventBannerAdClicked() = 0;

    // ---- switches and availability ----
    virtual bool IsSkipRewardedVideo() const = 0;
    // In AdsStandIn, skipping a video still calls onFinishedSuccess, so the reward is paid.
    virtual void SetIsSkipRewardedVideo(bool skip) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual bool IsSkipInterstitial() const = 0;
    // In AdsStandIn, a skipped interstitial makes ShowInterstitial return false without raising
    // the show-failed event.
    virtual void SetIsSkipInterstitial(bool skip) = 0;
    virtual bool IsInterstitialAvailable() const = 0;

    // Any callback may be empty; only onFinishedSuccess means "pay the reward".
    virtual void TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess,
                                      ErrorCallback onError, const std::string& placement) = 0;
    // True when an interstitial is being shown.
    virtual bool ShowInterstitial(const std::string& placement) = 0;

    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    virtual void ClearInterstitialTimer() = 0;
    virtual void StopInterstitialCooldown() = 0;

    virtual void OnShareAdsDataValueSet(Core::Analytics::AnalyticsStatus status) = 0;
};

}  // namespace Movra::Ads
