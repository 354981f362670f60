#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/di/Lifecycle.h"
#include "framework/ads/IAds.h"

namespace Engine {
class RunReport;
}

namespace Movra::Ads {

class AdsStandInConfig;

// The application's ads binding until a real ad service lands: rewarded
// videos are always available and end as the config says, one request runs
// at a time (others get the error "-1"), and every request is recorded (and
// listed in the run report under "ads").
class AdsStandIn final : public IAds, public Engine::DI::ITickable, public Engine::DI::IInjectable {
public:
    enum class Outcome { Watched, Closed, Error };

    struct Request {
        std::string kind;       // "rewarded" or "interstitial"
        std::string placement;
        std::string result;     // "watched", "closed", "error", "busy", "shown", "skipped"
    };

    explicit AdsStandIn(std::shared_ptr<AdsStandInConfig> config = nullptr,
                        std::shared_ptr<Engine::RunReport> report = nullptr);

    // Tests switch the outcome between requests.
    void SetOutcome(Outcome outcome) { m_outcome = outcome; }
    Outcome GetOutcome() const { return m_outcome; }
    float RewardedSeconds() const { return m_rewardedSeconds; }
    const std::vector<Request>& Requests() const { return m_requests; }
    bool IsRewardedInProgress() const { return m_pending.active; }
    // Advances a watched video by real seconds (Tick uses the frame's unscaled time).
    void Advance(float seconds);

    void Tick() override;
    // Finds the run report (when there is one) to list the requests in.
    void Inject(Engine::DI::Container& container) override;
    void SetReport(std::shared_ptr<Engine::RunReport> report);

    Engine::Event<bool>& EventRewardedVideoAvailabilityChanged() override { return m_availabilityChanged; }
    Engine::Event<>& EventRewardedVideoAdShowFailed() override { return m_rewardedShowFailed; }
    Engine::Event<>& EventRewardedVideoAdRequested() override { return m_rewardedRequested; }
    Engine::Event<>& EventRewardedVideoAdStarted() override { return m_rewardedStarted; }
    Engine::Event<>& EventRewardedVideoAdRewarded() override { return m_rewardedRewarded; }
    Engine::Event<>& EventRewardedVideoAdClicked() override { return m_rewardedClicked; }
    Engine::Event<>& EventRewardedVideoAdCanceled() override { return m_rewardedCanceled; }
    Engine::Event<>& EventRewardedVideoAdClosed() override { return m_rewardedClosed; }
    Engine::Event<>& EventInterstitialAdRequested() override { return m_interstitialRequested; }
    Engine::Event<>& EventInterstitialAdClicked() override { return m_interstitialClicked; }
    Engine::Event<>& EventInterstitialAdClosed() override { return m_interstitialClosed; }
    Engine::Event<>& EventInterstitialAdShowFailed() override { return m_interstitialShowFailed; }
    Engine::Event<>& EventBannerAdClicked() override { return m_bannerClicked; }

    bool IsSkipRewardedVideo() const override { return m_skipRewarded; }
    void SetIsSkipRewardedVideo(bool skip) override { m_skipRewarded = skip; }
    bool IsRewardedVideoAvailable() const override { return true; }
    bool IsSkipInterstitial() const override { return m_skipInterstitial; }
    void SetIsSkipInterstitial(bool skip) override { m_skipInterstitial = skip; }
    bool IsInterstitialAvailable() const override { return m_interstitialAvailable; }

    void TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess,
                              ErrorCallback onError, const std::string& placement) override;
    bool ShowInterstitial(const std::string& placement) override;
    void DisplayBanner() override { m_bannerShown = true; }
    void HideBanner() override { m_bannerShown = false; }
    bool IsBannerShown() const { return m_bannerShown; }
    void ClearInterstitialTimer() override {}
    void StopInterstitialCooldown() override {}
    void OnShareAdsDataValueSet(Core::Analytics::AnalyticsStatus status) override { m_sendStatus = status; }

    // "watched", "closed", "error"; false for anything else.
    static bool ParseOutcome(const std::string& text, Outcome& out);
    static const char* ToString(Outcome outcome);

private:
    struct Pending {
        bool active = false;
        float remaining = 0.0f;
        size_t record = 0;
        Callback onClosed, onFinished, onFinishedSuccess;
    };
    void Record(Request request);
    // A request as the run report lists it under "ads".
    static nlohmann::json ToJson(const Request& request);
    void FinishWatched();

    Outcome m_outcome = Outcome::Watched;
    float m_rewardedSeconds = 0.3f;
    bool m_interstitialAvailable = true;
    bool m_skipRewarded = false;
    bool m_skipInterstitial = false;
    bool m_bannerShown = false;
    Core::Analytics::AnalyticsStatus m_sendStatus = Core::Analytics::AnalyticsStatus::Awaiting;
    Pending m_pending;
    std::vector<Request> m_requests;
    std::shared_ptr<Engine::RunReport> m_report;

    Engine::Event<bool> m_availabilityChanged;
    Engine::Event<> m_rewardedShowFailed, m_rewardedRequested, m_rewardedStarted, m_rewardedRewarded,
        m_rewardedClicked, m_rewardedCanceled, m_rewardedClosed, m_interstitialRequested, m_interstitialClicked,
        m_interstitialClosed, m_interstitialShowFailed, m_bannerClicked;
};

}  // namespace Movra::Ads
