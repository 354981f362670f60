#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/ads/AdsStandInConfig.h"

using Movra::Ads::AdsStandIn;
using Movra::Ads::AdsStandInConfig;

namespace {

// Calls of one rewarded request, in order.
struct Calls {
    std::vector<std::string> list;
    void Request(AdsStandIn& ads, const std::string& placement) {
        // The callbacks capture this, so a Calls object must stay in place until its request has
        // ended.
        ads.TryShowRewardedVideo([this] { list.push_back("closed"); }, [this] { list.push_back("finished"); },
                                 [this] { list.push_back("success"); },
                                 [this](const std::string& code) { list.push_back("error " + code); }, placement);
    }
};

// Passes the values on unchecked, so tests can also build a config with an unknown outcome or a
// negative length.
std::shared_ptr<AdsStandInConfig> Config(const std::string& outcome, float seconds = 0.3f) {
    auto config = std::make_shared<AdsStandInConfig>();
    config->RewardedOutcome = outcome;
    config->RewardedSeconds = seconds;
    return config;
}

}  // namespace

TEST(AdsStandIn, EachOutcomeCallsBackAsARealVideoWould) {
    struct Case {
        const char* outcome;
        std::vector<std::string> atRequest;  // before any time passes
        std::vector<std::string> afterVideo;
        const char* recorded;
    };
    // An error is reported inside the request call, while the other outcomes wait for the end of
    // the video. A video closed early gives neither "finished" nor "success", so a reward must not
    // hang on "closed".
    const Case cases[] = {
        {"watched", {}, {"finished", "success", "closed"}, "watched"},
        {"closed", {}, {"closed"}, "closed"},
        {"error", {"error -1"}, {"error -1"}, "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        auto report = std::make_shared<Engine::RunReport>();
        AdsStandIn ads(Config(c.outcome), report);
        Calls calls;
        calls.Request(ads, "after_result_screen");
        EXPECT_EQ(calls.list, c.atRequest);
        ads.Advance(0.29f);
        EXPECT_EQ(calls.list, c.atRequest) << "nothing ends before the video's 0.3 s";
        // Brings the total to 0.31 s, clearly past 0.3 in spite of float rounding. In the error
        // case the list must not grow, so the error is reported once.
        ads.Advance(0.02f);
        EXPECT_EQ(calls.list, c.afterVideo);
        EXPECT_FALSE(ads.IsRewardedInProgress());
        ASSERT_EQ(ads.Requests().size(), 1u);
        EXPECT_EQ(ads.Requests()[0].placement, "after_result_screen");
        EXPECT_EQ(ads.Requests()[0].result, c.recorded);
        EXPECT_EQ(report->Json()["ads_binding"], "stand-in");
        EXPECT_EQ(report->Json()["ads"][0]["result"], c.recorded);
        EXPECT_EQ(report->Json()["ads"][0]["kind"], "rewarded");
    }
}

TEST(AdsStandIn, OneRequestAtATimeAndEveryRequestIsRecorded) {
    auto report = std::make_shared<Engine::RunReport>();
    AdsStandIn ads(Config("watched"), report);
    Calls first, second, third;
    first.Request(ads, "level_revive");
    second.Request(ads, "result_screen_multi_coins");
    // The caller gets the same code as for the error outcome; the report is what tells them apart,
    // with "busy" against "error".
    EXPECT_EQ(second.list, std::vector<std::string>{"error -1"}) << "a request during a video is refused";
    // Reaching exactly 0.3 s is enough to end the video.
    ads.Advance(0.3f);
    EXPECT_EQ(first.list, (std::vector<std::string>{"finished", "success", "closed"}));
    third.Request(ads, "result_screen_multi_coins");  // free again
    ads.Advance(0.3f);
    EXPECT_EQ(third.list.back(), "closed");
    EXPECT_TRUE(ads.ShowInterstitial("after_fail_level"));

    const auto& ads_ = report->Json()["ads"];
    ASSERT_EQ(ads_.size(), 4u);
    // Entries stand in order of request, not of completion: the first video ended after the second
    // request had been refused, yet it comes first.
    EXPECT_EQ(ads_[0]["result"], "watched");
    EXPECT_EQ(ads_[1]["result"], "busy");
    EXPECT_EQ(ads_[2]["result"], "watched");
    EXPECT_EQ(ads_[3]["kind"], "interstitial");
    EXPECT_EQ(ads_[3]["placement"], "after_fail_level");
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST(AdsStandIn, ANewRequestFromTheClosedCallbackIsServed) {
    AdsStandIn ads(Config("watched"));
    Calls again;
    ads.TryShowRewardedVideo([&] { again.Request(ads, "after_restart_level"); }, nullptr, nullptr, nullptr, "first");
    ads.Advance(0.3f);
    EXPECT_TRUE(ads.IsRewardedInProgress());
    // The nested video needs its own full 0.3 s.
    ads.Advance(0.3f);
    EXPECT_EQ(again.list, (std::vector<std::string>{"finished", "success", "closed"}));
}

TEST(AdsStandIn, ABrokenConfigFallsBackToWatchedWithAnError) {
    Engine::LogCapture log;
    AdsStandIn ads(Config("maybe", -1.0f));
    EXPECT_EQ(ads.GetOutcome(), AdsStandIn::Outcome::Watched);
    EXPECT_FLOAT_EQ(ads.RewardedSeconds(), 0.3f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "AdsStandInConfig: RewardedOutcome 'maybe' is not one of watched, closed, error; using watched"));
    // One error for the unknown outcome and one for the negative length, which falls back to 0.3
    // s.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u);
}
