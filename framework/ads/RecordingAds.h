#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Lifecycle.h"
#include "framework/ads/IAds.h"

namespace Engine {
class RunReport;
}

namespace Movra::Core::Ads {

// The advertising the game runs with until an ad manager is wired: every
// request is kept in memory (and listed under "ads" in the run report when
// one is bound). A rewarded request succeeds on the next frame (finished,
// then success); one request runs at a time, a second meanwhile gets the
// error "-1". Interstitials are recorded and reported as not shown.
class RecordingAds final : public IAds, public Engine::DI::ITickable, public Engine::DI::IInjectable {
public:
    struct Request {
        std::string kind;  // "interstitial" or "rewarded"
        std::string placement;
    };

    explicit RecordingAds(std::shared_ptr<Engine::RunReport> report = nullptr);
    // The run report, when the container has one.
    void Inject(Engine::DI::Container& container) override;

    bool IsRewardedVideoAvailable() const override { return true; }
    void TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess, ErrorCallback onError,
                              const std::string& placement) override;
    bool ShowInterstitial(const std::string& placement) override;
    void ClearInterstitialTimer() override { ++m_timerClears; }
    void StopInterstitialCooldown() override {}

    void Tick() override;

    const std::vector<Request>& Requests() const { return m_requests; }
    int InterstitialTimerClears() const { return m_timerClears; }
    bool IsUnderShowing() const { return m_pending != nullptr; }

private:
    struct Pending {
        Callback onClosed, onFinished, onFinishedSuccess;  // onClosed kept for a given-up video
    };
    void Record(const char* kind, const std::string& placement);

    std::shared_ptr<Engine::RunReport> m_report;
    std::vector<Request> m_requests;
    std::unique_ptr<Pending> m_pending;
    int m_timerClears = 0;
};

}  // namespace Movra::Core::Ads
