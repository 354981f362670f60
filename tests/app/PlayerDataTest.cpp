/*
 * Runs the program headless twice on one temporary data folder and reads settings.db after each
 * run: the first must leave a new player's profile there, the second must leave the very same
 * text.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/RunBinary.h"
#include "tests/support/StoredValue.h"
#include "tests/support/TempDir.h"

TEST(PlayerData, AFirstRunStoresTheNewProfile) {
    TestSupport::TempDir data;
    auto run = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::string type;
    const std::string text = TestSupport::StoredValue(data / "settings.db", "Modules.Core.Modules.Scripts.Model.User.User", &type);
    // Checked before the parse, which throws on empty text; the program's error output says more
    // about a missing profile.
    ASSERT_FALSE(text.empty()) << run.err;
    EXPECT_EQ(type, "string");
    EXPECT_NE(text.find("\n  \"CurrentLevelNumber\": 1,"), std::string::npos) << text;  // indented JSON
    auto user = nlohmann::json::parse(text);
    EXPECT_EQ(user["CurrentLevelNumber"], 1);
    EXPECT_EQ(user["CurrentLevelIndex"], (nlohmann::json{{"HasValue", true}, {"Value", 0}}));
    EXPECT_EQ(user["AttemptsLevel"], -1);
    EXPECT_TRUE(user["SoundEnabled"].get<bool>());
    EXPECT_TRUE(user["VibrationEnabled"].get<bool>());
    EXPECT_FALSE(TestSupport::StoredValue(data / "settings.db", "PlayerData.AdditionalUserData").empty());

    // A second run finds the profile and keeps it.
    auto again = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The raw texts are compared, so a second run that wrote the same values with other spacing or
    // key order would fail too.
    EXPECT_EQ(TestSupport::StoredValue(data / "settings.db", "Modules.Core.Modules.Scripts.Model.User.User"), text);
}
