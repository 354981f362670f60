/*
 * Accepts rewarded requests and completes them on the following Tick, with no playing time in
 * between. A non-null m_pending is the whole state: it marks a video as showing and holds its
 * callbacks. Accepted requests and interstitials pass through Record, which keeps them in memory
 * and appends them to the run report if one is set.
 */
#include "framework/ads/RecordingAds.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"

namespace Movra::Core::Ads {

RecordingAds::RecordingAds(std::shared_ptr<Engine::RunReport> report) : m_report(std::move(report)) {}

void RecordingAds::Inject(Engine::DI::Container& container) {
    if (!m_report) m_report = container.TryResolve<Engine::RunReport>();
}

void RecordingAds::Record(const char* kind, const std::string& placement) {
    m_requests.push_back({kind, placement});
    if (m_report) m_report->Append("ads", nlohmann::json{{"kind", kind}, {"placement", placement}});
}

void RecordingAds::TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess,
                                        ErrorCallback onError, const std::string& placement) {
    if (m_pending) {
        Engine::Log::Warning("A rewarded video for '{}' was asked for while another shows", placement);
        // The refusal is reported inside this call, and the refused request is not recorded.
        if (onError) onError("-1");
        return;
    }
    Record("rewarded", placement);
    m_pending = std::make_unique<Pending>(Pending{std::move(onClosed), std::move(onFinished), std::move(onFinishedSuccess)});
}

bool RecordingAds::ShowInterstitial(const std::string& placement) {
    Record("interstitial", placement);
    return false;
}

void RecordingAds::Tick() {
    if (!m_pending) return;
    // Taken first: a callback may ask for the next video.
    const std::unique_ptr<Pending> done = std::move(m_pending);
    // Watched to the end: a closed video is one given up, so onClosed is not called.
    if (done->onFinished) done->onFinished();
    if (done->onFinishedSuccess) done->onFinishedSuccess();
}

}  // namespace Movra::Core::Ads
