#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <string>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

// Reads one value of the prefs table the way any SQLite client would.
std::string StoredValue(const std::string& database, const std::string& key, std::string* type = nullptr) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                if (type) *type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace

TEST(PlayerData, AFirstRunStoresTheNewProfile) {
    TestSupport::TempDir data;
    auto run = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::string type;
    const std::string text = StoredValue(data / "settings.db", "Modules.Core.Modules.Scripts.Model.User.User", &type);
    ASSERT_FALSE(text.empty()) << run.err;
    EXPECT_EQ(type, "string");
    EXPECT_NE(text.find("\n  \"CurrentLevelNumber\": 1,"), std::string::npos) << text;  // indented JSON
    auto user = nlohmann::json::parse(text);
    EXPECT_EQ(user["CurrentLevelNumber"], 1);
    EXPECT_EQ(user["CurrentLevelIndex"], (nlohmann::json{{"HasValue", true}, {"Value", 0}}));
    EXPECT_EQ(user["AttemptsLevel"], -1);
    EXPECT_TRUE(user["SoundEnabled"].get<bool>());
    EXPECT_TRUE(user["VibrationEnabled"].get<bool>());
    EXPECT_FALSE(StoredValue(data / "settings.db", "PlayerData.AdditionalUserData").empty());

    // A second run finds the profile and keeps it.
    auto again = TestSupport::RunRagflip({"--headless", "--data-dir", data.Path().string(), "--seconds", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(StoredValue(data / "settings.db", "Modules.Core.Modules.Scripts.Model.User.User"), text);
}
