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

    // Null (with `error` set, the file left alone) when the folder is locked,
    // the database is held by another program, or no usable database can be
    // made. Only a damaged database (not a database, corrupt, failing its
    // quick check) is moved aside (logged) for a fresh one. One that may be
    // read but not written opens read-only, with one warning.
    static std::unique_ptr<SqliteSettingsBackend> Open(const std::filesystem::path& dataDir, std::string& error);

    std::map<std::string, SettingsValue> LoadAll() override;
    bool Commit(const SettingsChanges& changes) override;

    const std::filesystem::path& DatabasePath() const { return m_path; }
    bool IsReadOnly() const override { return m_readOnly; }

    static constexpr int kBusyWaitMilliseconds = 2000;

private:
    enum class OpenOutcome { Ok, Busy, ReadOnly, Damaged, Failed };
    // What the prefs table looks like: absent, today's, the older untyped
    // (key, value) one, or something else.
    enum class Layout { None, Current, KeyValue, Foreign };

    SqliteSettingsBackend() = default;
    // Unchanging: read-only without the -shm (a folder we may not write).
    enum class Access { ReadWrite, ReadOnly, Unchanging };
    OpenOutcome OpenDatabase(Access access, std::string& reason);
    OpenOutcome Failure(std::string& reason, bool checkFailed = false);
    Layout ReadLayout();
    bool MigrateKeyValueLayout(std::string& reason);
    void CloseDatabase();
    bool Exec(const char* sql, std::string& reason);

    std::filesystem::path m_path;
    int m_lockFd = -1;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::map<std::string, SettingsValue> m_loaded;  // read while opening
    bool m_readOnly = false;
};

}  // namespace Engine::Platform
