#include "engine/platform/SettingsSqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine::Platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int','float','string')), value NOT NULL)";

std::string TimeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves the database (and its journal files, so a stale WAL never meets the
// fresh database) to "<name>.<time stamp>". Answers the new path of the
// database, or empty when it could not be moved.
fs::path MoveAside(const fs::path& path) {
    std::string base = path.string() + "." + TimeStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path.string() + suffix;
        if (fs::exists(side, ec)) {
            std::error_code moveError;
            fs::rename(side, target + suffix, moveError);
            if (moveError) fs::remove(side, moveError);
        }
    }
    return target;
}

}  // namespace

SqliteSettingsBackend::~SqliteSettingsBackend() {
    CloseDatabase();
    if (m_lockFd >= 0) close(m_lockFd);  // releases the flock
}

std::unique_ptr<SqliteSettingsBackend> SqliteSettingsBackend::Open(const fs::path& dataDir, std::string& error) {
    std::unique_ptr<SqliteSettingsBackend> backend(new SqliteSettingsBackend());
    backend->m_path = dataDir / "settings.db";
    fs::path lockPath = dataDir / "settings.lock";

    backend->m_lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (backend->m_lockFd < 0) {
        error = "Cannot open the settings lock '" + lockPath.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    if (flock(backend->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        if (code == EWOULDBLOCK)
            error = "The settings store '" + backend->m_path.string() + "' is in use by another process (lock '" +
                    lockPath.string() + "' is held)";
        else
            error = "Cannot lock '" + lockPath.string() + "': " + std::strerror(code);
        return nullptr;
    }

    std::string reason;
    if (backend->OpenDatabase(reason)) return backend;

    backend->CloseDatabase();
    std::error_code ec;
    if (fs::exists(backend->m_path, ec)) {
        fs::path aside = MoveAside(backend->m_path);
        if (aside.empty()) {
            error = "The settings database '" + backend->m_path.string() + "' cannot be read (" + reason +
                    ") and cannot be moved aside";
            return nullptr;
        }
        Log::Error("The settings database '{}' cannot be read ({}): moved it to '{}' and started a fresh store",
                   backend->m_path.string(), reason, aside.string());
        if (backend->OpenDatabase(reason)) return backend;
        backend->CloseDatabase();
    }
    error = "Cannot create the settings database '" + backend->m_path.string() + "': " + reason;
    return nullptr;
}

bool SqliteSettingsBackend::Exec(const char* sql, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    reason = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return false;
}

bool SqliteSettingsBackend::OpenDatabase(std::string& reason) {
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // WAL + FULL: a commit is on disk when COMMIT returns; readers of a
    // killed writer's file see the last commit.
    if (!Exec("PRAGMA journal_mode=WAL", reason) || !Exec("PRAGMA synchronous=FULL", reason) ||
        !Exec(kSchema, reason))
        return false;

    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return false;
    }
    bool ok = false;
    if (sqlite3_step(check) == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = verdict && std::strcmp(verdict, "ok") == 0;
    }
    if (!ok) reason = "integrity check failed";
    sqlite3_finalize(check);
    if (!ok) return false;

    // Read everything now: a database we cannot read counts as unreadable.
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return false;
    }
    m_loaded.clear();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        if (!key || !type) continue;
        if (std::strcmp(type, "int") == 0) {
            m_loaded[key] = SettingsValue(static_cast<int64_t>(sqlite3_column_int64(select, 2)));
        } else if (std::strcmp(type, "float") == 0) {
            m_loaded[key] = SettingsValue(sqlite3_column_double(select, 2));
        } else {
            const unsigned char* text = sqlite3_column_text(select, 2);
            int bytes = sqlite3_column_bytes(select, 2);
            m_loaded[key] = SettingsValue(std::string(text ? reinterpret_cast<const char*>(text) : "",
                                                      static_cast<size_t>(bytes)));
        }
    }
    if (rc != SQLITE_DONE) reason = sqlite3_errmsg(m_db);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return false;

    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &m_delete, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

void SqliteSettingsBackend::CloseDatabase() {
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = m_delete = nullptr;
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::map<std::string, SettingsValue> SqliteSettingsBackend::LoadAll() { return std::move(m_loaded); }

bool SqliteSettingsBackend::Commit(const SettingsChanges& changes) {
    if (!m_db) return false;
    std::string reason;
    if (!Exec("BEGIN IMMEDIATE", reason)) {
        Log::Error("Settings flush to '{}' could not start: {}", m_path.string(), reason);
        return false;
    }
    bool ok = !changes.clearAll || Exec("DELETE FROM prefs", reason);
    for (size_t i = 0; ok && i < changes.entries.size(); ++i) {
        const auto& [key, value] = changes.entries[i];
        sqlite3_stmt* statement = value ? m_upsert : m_delete;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (const auto* number = std::get_if<int64_t>(&*value)) {
                sqlite3_bind_text(statement, 2, "int", -1, SQLITE_STATIC);
                sqlite3_bind_int64(statement, 3, *number);
            } else if (const auto* real = std::get_if<double>(&*value)) {
                sqlite3_bind_text(statement, 2, "float", -1, SQLITE_STATIC);
                sqlite3_bind_double(statement, 3, *real);
            } else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 2, "string", -1, SQLITE_STATIC);
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE) {
            reason = sqlite3_errmsg(m_db);
            ok = false;
        }
        sqlite3_reset(statement);
    }
    if (ok && !Exec("COMMIT", reason)) ok = false;
    if (!ok) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        Log::Error("Settings flush to '{}' failed and was rolled back: {}", m_path.string(), reason);
    }
    return ok;
}

}  // namespace Engine::Platform
