#pragma once

#include <sqlite3.h>

#include <string>

namespace TestSupport {

// Reads one value of a settings database's prefs table the way any SQLite
// client would (empty when it is not there); `type`, when given, gets its type.
inline std::string StoredValue(const std::string& database, const std::string& key, std::string* type = nullptr) {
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

}  // namespace TestSupport
