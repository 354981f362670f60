#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Platform {

// settings.db in a data folder: table prefs(key, type, value), WAL journal
// with synchronous=FULL so a finished commit survives a kill or power loss.
// Holds an exclusive flock on settings.lock for its whole life, so a second
// process cannot become a second writer.
class SqliteSettingsBackend : public ISettingsBackend {
public:
    ~SqliteSettingsBackend() override;
    SqliteSettingsBackend(const SqliteSettingsBackend&) = delete;
    SqliteSettingsBackend& operator=(const SqliteSettingsBackend&) = delete;

    // Null (with `error` set) when the folder is locked or no usable database
    // can be made. An unreadable database is moved aside (logged) and a fresh
    // one started.
    static std::unique_ptr<SqliteSettingsBackend> Open(const std::filesystem::path& dataDir, std::string& error);

    std::map<std::string, SettingsValue> LoadAll() override;
    [[nodiscard]] bool Commit(const SettingsChanges& changes) override;

    const std::filesystem::path& DatabasePath() const { return m_path; }

private:
    SqliteSettingsBackend() = default;
    bool OpenDatabase(std::string& reason);
    void CloseDatabase();
    bool Exec(const char* sql, std::string& reason);

    std::filesystem::path m_path;
    int m_lockFd = -1;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::map<std::string, SettingsValue> m_loaded;  // read while opening
};

}  // namespace Engine::Platform
