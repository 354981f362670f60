/*
 * Answers ad requests in memory by fixed rules. TryShowRewardedVideo either settles a request at
 * once or parks its callbacks in m_pending; Tick then counts the time down through Advance until
 * FinishWatched delivers the end. Requests go into m_requests and, when a report is set, into its
 * "ads" list. Both lists must keep the same order, because a playing video's result is filled in
 * later by index.
 */
#include "framework/ads/AdsStandIn.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "framework/ads/AdsStandInConfig.h"

namespace Movra::Ads {

AdsStandIn::AdsStandIn(std::shared_ptr<AdsStandInConfig> config, std::shared_ptr<Engine::RunReport> report)
{
    if (config) {
        if (!ParseOutcome(config->RewardedOutcome, m_outcome)) {
            Engine::Log::Error("AdsStandInConfig: RewardedOutcome '{}' is not one of watched, closed, error; using watched",
                               config->RewardedOutcome);
            m_outcome = Outcome::Watched;
        }
        // Zero is accepted: the video then ends on the next Advance, not inside the request. A
        // refused value leaves the member's 0.3 default in place.
        if (config->RewardedSeconds >= 0.0f) {
            m_rewardedSeconds = config->RewardedSeconds;
        } else {
            Engine::Log::Error("AdsStandInConfig: RewardedSeconds {} is negative; using 0.3", config->RewardedSeconds);
        }
        m_interstitialAvailable = config->InterstitialAvailable;
    }
    SetReport(std::move(report));
}

void AdsStandIn::Inject(Engine::DI::Container& container) {
    // A report given to the constructor wins over the container's.
    if (!m_report) SetReport(container.TryResolve<Engine::RunReport>());
}

nlohmann::json AdsStandIn::ToJson(const Request& r) {
    return {{"kind", r.kind}, {"placement", r.placement}, {"result", r.result}};
}

// Rebuilds the whole "ads" list from m_requests, so requests made before the report arrived are
// listed too and the indices match from the start. Null detaches the report.
void AdsStandIn::SetReport(std::shared_ptr<Engine::RunReport> report) {
    m_report = std::move(report);
    if (!m_report) return;
    m_report->Set("ads_binding", "stand-in");
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : m_requests) list.push_back(ToJson(r));
    m_report->Set("ads", std::move(list));
}

// The comparison is exact and case-sensitive; on false, out is left untouched.
bool AdsStandIn::ParseOutcome(const std::string& text, Outcome& out) {
    if (text == "watched") out = Outcome::Watched;
    else if (text == "closed") out = Outcome::Closed;
    else if (text == "error") out = Outcome::Error;
    else return false;
    return true;
}

const char* AdsStandIn::ToString(Outcome outcome) {
    switch (outcome) {
        case Outcome::Watched: return "watched";
        case Outcome::Closed: return "closed";
        case Outcome::Error: return "error";
    }
    return "watched";
}

void AdsStandIn::Record(Request request) {
    m_requests.push_back(std::move(request));
    if (!m_report) return;
    // Reads the stored copy because request has been moved from.
    m_report->Append("ads", ToJson(m_requests.back()));
}

// Three requests end inside this call: busy, skipped and error. Otherwise the callbacks are kept
// until FinishWatched, and onError is dropped since a started video can no longer fail.
void AdsStandIn::TryShowRewardedVideo(Callback onClosed, Callback onFinished, Callback onFinishedSuccess,
                                      ErrorCallback onError, const std::string& placement) {
    if (m_pending.active) {
        // One video at a time: a second request while one plays is refused.
        Record({"rewarded", placement, "busy"});
        if (onError) onError("-1");
        return;
    }
    m_rewardedRequested.Invoke();
    if (m_skipRewarded) {
        Engine::Log::Warning("Rewarded video skipped by the debug switch (placement '{}')", placement);
        Record({"rewarded", placement, "skipped"});
        // A skipped video still pays the reward. Success comes before onFinished here, the reverse
        // of FinishWatched, and neither the started, rewarded nor closed event is raised.
        if (onFinishedSuccess) onFinishedSuccess();
        if (onFinished) onFinished();
        if (onClosed) onClosed();
        return;
    }
    if (m_outcome == Outcome::Error) {
        Record({"rewarded", placement, "error"});
        m_rewardedShowFailed.Invoke();
        if (onError) onError("-1");
        return;
    }
    // Watched and closed both play for a while; the record's result is final
    // only when the video ends.
    Record({"rewarded", placement, "playing"});
    m_pending.active = true;
    m_pending.remaining = m_rewardedSeconds;
    // Remembers the entry just added, so FinishWatched can replace "playing" even after later
    // requests are appended.
    m_pending.record = m_requests.size() - 1;
    m_pending.onClosed = std::move(onClosed);
    m_pending.onFinished = std::move(onFinished);
    m_pending.onFinishedSuccess = std::move(onFinishedSuccess);
    m_rewardedStarted.Invoke();
}

void AdsStandIn::Tick() { Advance(Engine::Time::unscaledDeltaTime); }

void AdsStandIn::Advance(float seconds) {
    if (!m_pending.active) return;
    m_pending.remaining -= seconds;
    // With 0.3 seconds and frames of 0.2, the first call leaves about 0.1 and the second goes
    // below zero and finishes.
    if (m_pending.remaining > 0.0f) return;
    FinishWatched();
}

void AdsStandIn::FinishWatched() {
    // Moved out first: the callbacks may ask for the next video.
    Pending done = std::move(m_pending);
    m_pending = Pending{};
    // The outcome is read at the end, so SetOutcome during playback changes how this video ends;
    // anything but Watched counts as closed.
    const bool watched = m_outcome == Outcome::Watched;
    m_requests[done.record].result = watched ? "watched" : "closed";
    if (m_report) {
        // The report's list can be changed by others, so its shape and length are checked before
        // indexing.
        if (auto* list = m_report->Find("ads"); list && list->is_array() && done.record < list->size()) {
            nlohmann::json updated = *list;
            updated[done.record]["result"] = m_requests[done.record].result;
            m_report->Set("ads", std::move(updated));
        }
    }
    if (watched) {
        if (done.onFinished) done.onFinished();
        if (done.onFinishedSuccess) done.onFinishedSuccess();
        m_rewardedRewarded.Invoke();
    } else {
        m_rewardedCanceled.Invoke();
    }
    if (done.onClosed) done.onClosed();
    m_rewardedClosed.Invoke();
}

bool AdsStandIn::ShowInterstitial(const std::string& placement) {
    // Raised before the checks, so skipped and unavailable requests are announced as well.
    m_interstitialRequested.Invoke();
    if (m_skipInterstitial) {
        Engine::Log::Warning("Interstitial skipped by the debug switch (placement '{}')", placement);
        Record({"interstitial", placement, "skipped"});
        return false;
    }
    // A playing rewarded video blocks interstitials, though IsInterstitialAvailable still gives
    // the configured flag.
    if (!m_interstitialAvailable || m_pending.active) {
        Record({"interstitial", placement, "unavailable"});
        m_interstitialShowFailed.Invoke();
        return false;
    }
    // The stand-in's interstitial opens and closes at once.
    Record({"interstitial", placement, "shown"});
    m_interstitialClosed.Invoke();
    return true;
}

}  // namespace Movra::Ads
