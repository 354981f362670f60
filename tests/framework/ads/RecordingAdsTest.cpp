#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RunReport.h"
#include "framework/ads/RecordingAds.h"

namespace {

using Movra::Core::Ads::RecordingAds;

// A rewarded video succeeds at the next frame (finished, then success; a
// success is not a close); one at a time: another meanwhile fails with "-1"
// and leaves the first one running; every request reaches the report.
TEST(RecordingAds, ARewardedVideoSucceedsAtTheNextFrameOneAtATime) {
    auto report = std::make_shared<Engine::RunReport>();
    RecordingAds ads(report);
    std::vector<std::string> calls;
    auto request = [&](const std::string& tag) {
        ads.TryShowRewardedVideo([&calls, tag] { calls.push_back(tag + ".closed"); },
                                 [&calls, tag] { calls.push_back(tag + ".finished"); },
                                 [&calls, tag] { calls.push_back(tag + ".success"); },
                                 [&calls, tag](const std::string& code) { calls.push_back(tag + ".error " + code); },
                                 "revive_level");
    };
    request("a");
    EXPECT_TRUE(calls.empty()) << "nothing before the next frame";
    EXPECT_TRUE(ads.IsUnderShowing());
    request("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"b.error -1"}));
    ads.Tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.error -1", "a.finished", "a.success"}));
    ads.Tick();
    EXPECT_EQ(calls.size(), 3u) << "a video pays once";
    EXPECT_FALSE(ads.IsUnderShowing());

    EXPECT_FALSE(ads.ShowInterstitial("after_fail_level"));
    EXPECT_EQ(report->Json()["ads"], (nlohmann::json{{{"kind", "rewarded"}, {"placement", "revive_level"}},
                                                     {{"kind", "interstitial"}, {"placement", "after_fail_level"}}}));
}

}  // namespace
