#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;


struct BotRun {
    int exitCode = -1;
    json levels;
    std::string err;
};

BotRun Autoplay(const std::vector<std::string>& extra) {
    TestSupport::TempDir data;
    std::vector<std::string> args = {"--headless", "--autoplay", "--report", "--data-dir", data.Path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = TestSupport::RunRagflip(args);
    const json report = TestSupport::ReportOf(run.out);
    return {run.exitCode, report.is_object() ? report.value("levels", json()) : json(), run.err};
}

void ExpectFinished(const json& level, const std::string& id) {
    SCOPED_TRACE(level.dump());
    EXPECT_EQ(level["id"], id);
    EXPECT_EQ(level["finished"], true);
    EXPECT_GE(level["attempts"].get<int>(), 1);
    EXPECT_GT(level["time"].get<double>(), 0.0);
    EXPECT_GE(level["coins"].get<int>(), 0);
    EXPECT_EQ(level["progress"], 1.0);
}

// Each level alone, from a fresh player: the bot finishes it and the run ends.
class AutoplayLevel : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayLevel, TheBotFinishesIt) {
    const BotRun run = Autoplay({"--level", std::to_string(GetParam())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(run.levels.is_array() && run.levels.size() == 1) << run.levels.dump();
    ExpectFinished(run.levels[0], "Level" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutoplayLevel, ::testing::Range(1, 6));

// The whole catalogue in one run, through the result panel, the menu and the
// pop-ups between levels; a second fresh run plays exactly the same.
TEST(Autoplay, PlaysEveryLevelInTurnAndTheSameWayTwice) {
    const BotRun first = Autoplay({});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    ASSERT_TRUE(first.levels.is_array() && first.levels.size() == 5) << first.levels.dump();
    for (int i = 0; i < 5; ++i) ExpectFinished(first.levels[i], "Level" + std::to_string(i + 1));
    const BotRun second = Autoplay({});
    EXPECT_EQ(second.levels, first.levels);
}

// Cut short, the run says which level was left and fails.
TEST(Autoplay, ALevelLeftUnfinishedFailsTheRun) {
    const BotRun run = Autoplay({"--level", "3", "--seconds", "4"});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_TRUE(run.levels.is_array() && run.levels.size() == 1) << run.levels.dump();
    EXPECT_EQ(run.levels[0]["finished"], false);
    EXPECT_LT(run.levels[0]["progress"].get<double>(), 1.0);
    EXPECT_NE(run.err.find("Autoplay: a level was left unfinished"), std::string::npos) << run.err;
}

// ---- the shipped courses against what the hero can jump ------------------------------

struct Span {
    float nearZ, farZ, top;
};

// The platforms of a level file, in course order (the platform piece is 4 m
// long with its top at the origin; placements scale its length).
std::vector<Span> Platforms(const json& level) {
    std::vector<Span> spans;
    for (const auto& child : level["children"]) {
        if (!child.contains("template") || child["template"].value("path", "") != "levels/pieces/platform.json")
            continue;
        const float z = child["position"][2].get<float>();
        const float length = 4.0f * (child.contains("scale") ? child["scale"][2].get<float>() : 1.0f);
        spans.push_back({z - length / 2, z + length / 2, child["position"][1].get<float>()});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.nearZ < b.nearZ; });
    return spans;
}

std::set<std::string> PieceKinds(const json& node) {
    std::set<std::string> kinds;
    if (node.contains("template")) kinds.insert(node["template"].value("path", ""));
    if (node.contains("children"))
        for (const auto& child : node["children"]) kinds.merge(PieceKinds(child));
    return kinds;
}

TEST(ShippedLevels, GapsStayWithinTheFullChargeJumpAndEachLevelBringsItsNewPieces) {
    // The full-charge jump's reach, as the rig lab measures it.
    TestSupport::TempDir data;
    auto lab = TestSupport::RunRagflip({"--headless", "--scene", "rig-lab", "--report", "--data-dir", data.Path().string()});
    ASSERT_EQ(lab.exitCode, 0) << lab.err;
    float fullCharge = 0.0f;
    const json rig = TestSupport::ReportOf(lab.out)["rig"];
    for (const auto& jump : rig["jumps"])
        if (jump["charge"] == 1.0 && !jump.contains("air_flip")) fullCharge = jump["forward_m"].get<float>();
    ASSERT_GT(fullCharge, 0.5f);

    const std::set<std::string> always = {"levels/pieces/platform.json", "levels/pieces/start.json",
                                          "levels/pieces/finish.json", "levels/pieces/death_zone.json",
                                          "levels/pieces/gap_marker.json"};
    // What each level adds to the ones before it.
    const std::vector<std::set<std::string>> added = {
        {"levels/pieces/coin.json"},
        {"levels/pieces/revive_point.json"},
        {"levels/pieces/rotating_obstacle.json"},
        {"levels/pieces/fire_ring.json", "levels/pieces/push_collider.json"},
        {"levels/pieces/path_mover.json"},
    };
    std::set<std::string> seen = always;
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        std::ifstream file(TestSupport::SourceDir() / "assets" / "levels" / ("Level" + std::to_string(n) + ".json"));
        const json level = json::parse(file, nullptr, false);
        ASSERT_TRUE(level.is_object());
        const std::vector<Span> spans = Platforms(level);
        ASSERT_GE(spans.size(), 3u);
        // The feet come down about three quarters of the way to where the
        // hips rest, and a take-off needs 0.4 m before the edge: these leave
        // a take-off window of 0.2 m or more (0.3 m on the first level).
        const float limit = (n == 1 ? 0.25f : 0.27f) * fullCharge;
        float widest = 0.0f;
        for (size_t i = 1; i < spans.size(); ++i) {
            const float gap = spans[i].nearZ - spans[i - 1].farZ;
            // Platforms touch only where a step rises.
            if (spans[i].top > spans[i - 1].top + 0.05f) EXPECT_GE(gap, -1e-3f) << "platform " << i;
            else EXPECT_GT(gap, 0.0f) << "platform " << i << " overlaps the one before";
            widest = std::max(widest, gap);
        }
        EXPECT_LE(widest, limit + 1e-3f);
        EXPECT_GT(widest, 0.0f);

        std::set<std::string> fresh;
        for (const std::string& kind : PieceKinds(level))
            if (seen.insert(kind).second) fresh.insert(kind);
        EXPECT_EQ(fresh, added[n - 1]);
        // Courses run along +Z: the finish lies beyond the start.
        EXPECT_GT(spans.back().farZ, spans.front().farZ);
    }
}

}  // namespace
