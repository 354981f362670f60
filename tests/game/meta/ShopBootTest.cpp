/*
 * Runs the program twice, headless, on one temporary data directory and checks the shop record it
 * leaves in settings.db. The first run must own and equip classic by itself. The test then
 * rewrites that record through SQLite and expects the second run to keep the edit, so the update
 * has to be complete and the database closed before the program starts again.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/RunBinary.h"
#include "tests/support/StoredValue.h"
#include "tests/support/TempDir.h"

TEST(ShopBoot, TheProgramStartsWithTheDefaultSkinOwnedAndEquippedAndKeepsAChoiceAcrossRuns) {
    TestSupport::TempDir data;
    auto run = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    const std::string text = TestSupport::StoredValue(data / "settings.db", "Game.Shop.Data.ShopData");
    ASSERT_FALSE(text.empty()) << run.err;
    auto shop = nlohmann::json::parse(text);
    EXPECT_EQ(shop["EquippedItems"], (nlohmann::json{{"Character", "classic"}}));
    EXPECT_EQ(shop["OpenedItems"], (nlohmann::json{"classic"}));

    // A record another run left (a skin bought since) is what the next run starts from.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &db), SQLITE_OK);
    shop["EquippedItems"]["Character"] = "robot";
    shop["OpenedItems"].push_back("robot");
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "UPDATE prefs SET value = ? WHERE key = 'Game.Shop.Data.ShopData'", -1, &statement, nullptr);
    const std::string edited = shop.dump(2);
    sqlite3_bind_text(statement, 1, edited.c_str(), -1, SQLITE_TRANSIENT);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so it is the robot checks after the
    // second run that prove the row was changed.
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    // The statement goes first because sqlite3_close refuses a connection that still has an
    // unfinalized one.
    sqlite3_finalize(statement);
    sqlite3_close(db);

    auto again = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    auto kept = nlohmann::json::parse(TestSupport::StoredValue(data / "settings.db", "Game.Shop.Data.ShopData"));
    EXPECT_EQ(kept["EquippedItems"]["Character"], "robot");
    EXPECT_EQ(kept["OpenedItems"], (nlohmann::json{"classic", "robot"}));
}
