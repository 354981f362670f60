#include <gtest/gtest.h>

#include "engine/core/RunReport.h"

namespace {

using nlohmann::json;

TEST(RunReport, PathsBuildNestedObjectsListsAndSections) {
    Engine::RunReport report;
    report.Set("frames", 600);
    report.Set("physics/steps", 250);
    report.Set("physics/world/bodies", 3);
    report.Append("boot_phases", "splash");
    report.Append("boot_phases", "waiters");
    report.Append("levels/played", 1);
    report.Section("config")["source"] = "local";
    report.Section("config")["version"] = 2;  // the same section again, not a new one
    report.Set("frames", 601);                  // a later value replaces the first

    EXPECT_EQ(report.Json(), (json{{"frames", 601},
                                   {"physics", {{"steps", 250}, {"world", {{"bodies", 3}}}}},
                                   {"boot_phases", {"splash", "waiters"}},
                                   {"levels", {{"played", {1}}}},
                                   {"config", {{"source", "local"}, {"version", 2}}}}));
    ASSERT_NE(report.Find("physics/world/bodies"), nullptr);
    EXPECT_EQ(*report.Find("physics/world/bodies"), 3);
    EXPECT_EQ(report.Find("physics/joints"), nullptr);
    EXPECT_EQ(report.Find("frames/x"), nullptr);  // through a number
    EXPECT_EQ(json::parse(report.Dump()), report.Json());
}

TEST(RunReport, AValueOfAnotherShapeIsReplacedByWhatTheCallNeeds) {
    Engine::RunReport report;
    report.Set("rig", "none");
    report.Set("rig/bones", 14);  // a number cannot hold a key: it becomes an object
    report.Set("events", 5);
    report.Append("events", "start");  // nor can it take an item: it becomes a list
    report.Set("state", json::array({1}));
    report.Section("state")["name"] = "menu";

    EXPECT_EQ(report.Json(), (json{{"rig", {{"bones", 14}}}, {"events", {"start"}}, {"state", {{"name", "menu"}}}}));
}

}  // namespace
