/*
 * Keeps typed key/value settings in an SQLite file. Open takes the file lock first, then tries the
 * database for writing, falls back to the reading modes, or moves a damaged file aside.
 * OpenDatabase does the work of each attempt: it checks the file, brings the table to the current
 * layout, reads all rows into m_loaded and prepares the write statements. LoadAll then hands that
 * map over, and Commit replays a batch of changes in one transaction.
 */
#include "engine/platform/SettingsSqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine::Platform {

namespace fs = std::filesystem;

namespace {

// The value column has no declared type, so SQLite keeps each value as it was bound; the type
// column says how to read it back.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int','float','string')), value NOT NULL)";

// The value's own type, for rows of the untyped layout.
#define kTypeOfValue "CASE typeof(value) WHEN 'integer' THEN 'int' WHEN 'real' THEN 'float' ELSE 'string' END"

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
    // Stamps only resolve seconds, so a second move within one gets "-1", the next "-2". The test
    // matters because rename would silently replace an existing file.
    for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path.string() + suffix;
        if (fs::exists(side, ec)) {
            std::error_code moveError;
            fs::rename(side, target + suffix, moveError);
            // SQLite finds journals by name, so one that cannot be renamed is deleted rather than
            // left for the fresh database.
            if (moveError) fs::remove(side, moveError);
        }
    }
    return target;
}

}  // namespace

SqliteSettingsBackend::~SqliteSettingsBackend() {
    // The connection closes before the lock goes, so no other process can get the lock while this
    // one still has the file open.
    CloseDatabase();
    if (m_lockFd >= 0) close(m_lockFd);  // releases the flock
}

std::unique_ptr<SqliteSettingsBackend> SqliteSettingsBackend::Open(const fs::path& dataDir, std::string& error) {
    std::unique_ptr<SqliteSettingsBackend> backend(new SqliteSettingsBackend());
    backend->m_path = dataDir / "settings.db";
    fs::path lockPath = dataDir / "settings.lock";

    // O_CLOEXEC matters for the lock: a child process inheriting the descriptor would share the
    // flock and could keep it alive after this process ends.
    backend->m_lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder we may only read still takes a lock on an existing lock file
    // (flock needs no write access); without one nobody can write there either.
    if (backend->m_lockFd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        backend->m_lockFd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    // The listed codes mean no lock file can be had here; opening goes on without a lock, and a
    // missing folder then fails at the database.
    if (backend->m_lockFd < 0 && errno != ENOENT && errno != EACCES && errno != EROFS && errno != EPERM) {
        error = "Cannot open the settings lock '" + lockPath.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    if (backend->m_lockFd >= 0 && flock(backend->m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        if (code == EWOULDBLOCK)
            error = "The settings store '" + backend->m_path.string() + "' is in use by another process (lock '" +
                    lockPath.string() + "' is held)";
        else
            error = "Cannot lock '" + lockPath.string() + "': " + std::strerror(code);
        return nullptr;
    }

    std::error_code ec;
    // Asked before OpenDatabase, which creates a missing file. The answer decides whether there is
    // anything to read, move aside or leave alone.
    const bool existed = fs::exists(backend->m_path, ec);
    std::string reason;
    OpenOutcome outcome = backend->OpenDatabase(Access::ReadWrite, reason);
    // SQLITE_CANTOPEN also arrives as ReadOnly, so the test of existed keeps a file that could not
    // be created from being retried for reading.
    if (outcome == OpenOutcome::ReadOnly && existed) {
        backend->CloseDatabase();
        std::string readOnlyReason;
        outcome = backend->OpenDatabase(Access::ReadOnly, readOnlyReason);
        // In a folder we may not write, SQLite cannot make the -shm a reader
        // needs. With no -wal beside it the file holds every commit, so it may
        // be read as an unchanging file.
        std::error_code walError;
        const fs::path wal = backend->m_path.string() + "-wal";
        // A -wal with content may hold commits that the unchanging mode would not see, so such a
        // database stays unopened instead of loading old values.
        if (outcome == OpenOutcome::ReadOnly &&
            (!fs::exists(wal, walError) || fs::file_size(wal, walError) == 0)) {
            backend->CloseDatabase();
            outcome = backend->OpenDatabase(Access::Unchanging, readOnlyReason);
        }
        if (outcome == OpenOutcome::Ok) {
            backend->m_readOnly = true;
            Log::Warning("The settings database '{}' cannot be written ({}): your saved progress is loaded, but "
                         "changes are kept only until the game quits",
                         backend->m_path.string(), reason);
            return backend;
        }
        reason = readOnlyReason;
        // A damaged file we may not write is left where it is.
        if (outcome == OpenOutcome::Damaged) outcome = OpenOutcome::Failed;
    }
    if (outcome == OpenOutcome::Ok) return backend;
    backend->CloseDatabase();

    if (outcome == OpenOutcome::Busy) {
        error = "The settings database '" + backend->m_path.string() + "' is locked by another program (" + reason +
                "); the file is left as it is";
        return nullptr;
    }
    if (outcome == OpenOutcome::Damaged && existed) {
        fs::path aside = MoveAside(backend->m_path);
        if (aside.empty()) {
            error = "The settings database '" + backend->m_path.string() + "' cannot be read (" + reason +
                    ") and cannot be moved aside";
            return nullptr;
        }
        Log::Error("The settings database '{}' cannot be read ({}): moved it to '{}' and started a fresh store",
                   backend->m_path.string(), reason, aside.string());
        if (backend->OpenDatabase(Access::ReadWrite, reason) == OpenOutcome::Ok) return backend;
        backend->CloseDatabase();
    }
    if (existed)
        error = "The settings database '" + backend->m_path.string() + "' cannot be opened (" + reason +
                "); the file is left as it is";
    else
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

// Sorts the connection's latest result code into the outcome that Open branches on. checkFailed is
// for findings made while SQLite itself reported no error, where the code would say nothing.
SqliteSettingsBackend::OpenOutcome SqliteSettingsBackend::Failure(std::string& reason, bool checkFailed) {
    if (checkFailed) return OpenOutcome::Damaged;
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY. A null
    // handle means SQLite could not even allocate the connection.
    const int code = m_db ? sqlite3_errcode(m_db) & 0xff : SQLITE_NOMEM;
    if (reason.empty()) reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    switch (code) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return OpenOutcome::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenOutcome::Busy;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return OpenOutcome::ReadOnly;
        default:
            return OpenOutcome::Failed;
    }
}

namespace {

// A file name as an SQLite URI path: everything but unreserved characters
// and '/' percent-encoded, so '?', '#' and '%' in a folder name stay literal.
std::string UriPath(const fs::path& path) {
    std::string out = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // A percent sign, two digits and the terminator: a space (0x20) becomes %20 and '#'
            // (0x23) becomes %23.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// Expects no open connection, as m_db is overwritten. After a failure m_db may still be open; the
// caller closes it.
SqliteSettingsBackend::OpenOutcome SqliteSettingsBackend::OpenDatabase(Access access, std::string& reason) {
    // Failure only fills an empty reason, so text from an earlier attempt must go.
    reason.clear();
    const bool readOnly = access != Access::ReadWrite;
    int opened;
    if (readOnly) {
        // immutable=1 makes SQLite skip locking and change detection, so it suits only a file that
        // nobody changes meanwhile.
        const std::string uri = UriPath(m_path) + (access == Access::Unchanging ? "?mode=ro&immutable=1" : "?mode=ro");
        opened = sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        opened = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    if (opened != SQLITE_OK) return Failure(reason);
    // Waits out a short lock held by another client before calling it busy.
    sqlite3_busy_timeout(m_db, kBusyWaitMilliseconds);
    // SQLite may open a write-protected file read-only without an error even when asked for write
    // access, so it has to be asked.
    if (!readOnly && sqlite3_db_readonly(m_db, "main") == 1) {
        reason = "the file is read-only";
        return OpenOutcome::ReadOnly;
    }
    // WAL + FULL: a commit is on disk when COMMIT returns; readers of a
    // killed writer's file see the last commit.
    if (!readOnly && (!Exec("PRAGMA journal_mode=WAL", reason) || !Exec("PRAGMA synchronous=FULL", reason)))
        return Failure(reason);
    // Whether a write can start at all (a read-only folder or -shm shows only
    // here): read-only and busy are told apart from damage before any check.
    if (!readOnly) {
        // IMMEDIATE takes the write lock now; a plain BEGIN would wait until the first write and
        // prove nothing.
        if (!Exec("BEGIN IMMEDIATE", reason)) return Failure(reason);
        Exec("ROLLBACK", reason);
    }

    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return Failure(reason);
    bool ok = false;
    int stepped = sqlite3_step(check);
    // A sound database gives the single row "ok"; otherwise the rows describe problems, so the
    // first row settles it.
    if (stepped == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = verdict && std::strcmp(verdict, "ok") == 0;
    }
    sqlite3_finalize(check);
    // No row means the check could not run, so the result code decides and a busy file is not
    // taken for a damaged one.
    if (stepped != SQLITE_ROW) return Failure(reason);
    if (!ok) {
        reason = "integrity check failed";
        return Failure(reason, true);
    }

    Layout layout = ReadLayout();
    // Counted as damage: a writable open gets the file moved aside and a new store started.
    if (layout == Layout::Foreign) {
        reason = "the prefs table has an unknown layout";
        return Failure(reason, true);
    }
    // Read-only access can neither create nor migrate the table, so layout stays as found and the
    // query below adapts to it.
    if (!readOnly) {
        if (layout == Layout::KeyValue && !MigrateKeyValueLayout(reason)) return Failure(reason);
        if (layout == Layout::None && !Exec(kSchema, reason)) return Failure(reason);
        layout = Layout::Current;
    }

    // Read everything now: a database we cannot read counts as unreadable.
    m_loaded.clear();
    if (layout == Layout::None) return OpenOutcome::Ok;  // read-only and empty
    const char* selectSql = layout == Layout::Current ? "SELECT key, type, value FROM prefs"
                                                      : "SELECT key, " kTypeOfValue ", value FROM prefs";
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(m_db, selectSql, -1, &select, nullptr) != SQLITE_OK) return Failure(reason);
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        // SQLite allows NULL in a TEXT primary key; such a row has no usable name.
        if (!key || !type) continue;
        if (std::strcmp(type, "int") == 0) {
            m_loaded[key] = SettingsValue(static_cast<int64_t>(sqlite3_column_int64(select, 2)));
        } else if (std::strcmp(type, "float") == 0) {
            m_loaded[key] = SettingsValue(sqlite3_column_double(select, 2));
        } else {
            // The text is asked for before its length, since the fetch may convert the value and
            // change the byte count. The length keeps embedded zero bytes.
            const unsigned char* text = sqlite3_column_text(select, 2);
            int bytes = sqlite3_column_bytes(select, 2);
            m_loaded[key] = SettingsValue(std::string(text ? reinterpret_cast<const char*>(text) : "",
                                                      static_cast<size_t>(bytes)));
        }
    }
    sqlite3_finalize(select);
    // The loop also ends on an error; a half-read map must not pass for the whole store.
    if (rc != SQLITE_DONE) return Failure(reason);
    if (readOnly) return OpenOutcome::Ok;

    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &m_delete, nullptr) != SQLITE_OK)
        return Failure(reason);
    return OpenOutcome::Ok;
}

SqliteSettingsBackend::Layout SqliteSettingsBackend::ReadLayout() {
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM pragma_table_info('prefs')", -1, &info, nullptr) != SQLITE_OK)
        return Layout::Foreign;
    bool any = false, key = false, type = false, value = false;
    while (sqlite3_step(info) == SQLITE_ROW) {
        any = true;
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        if (!name) continue;
        key |= std::strcmp(name, "key") == 0;
        type |= std::strcmp(name, "type") == 0;
        value |= std::strcmp(name, "value") == 0;
    }
    sqlite3_finalize(info);
    if (!any) return Layout::None;
    if (key && type && value) return Layout::Current;
    if (key && value) return Layout::KeyValue;
    return Layout::Foreign;
}

bool SqliteSettingsBackend::MigrateKeyValueLayout(std::string& reason) {
    // The older layout kept untyped values: each row's own type says what it is.
    if (!Exec("BEGIN IMMEDIATE", reason)) return false;
    // The old table must be renamed first, or IF NOT EXISTS in kSchema would keep it. In one
    // transaction the steps take effect together or not at all. A stored 3 becomes an int row and
    // 2.5 a float row; rows with a null key or value are dropped.
    const bool ok = Exec("ALTER TABLE prefs RENAME TO prefs_untyped", reason) && Exec(kSchema, reason) &&
                    Exec("INSERT OR REPLACE INTO prefs(key, type, value) SELECT key, " kTypeOfValue
                         ", CASE WHEN typeof(value) IN ('integer', 'real') THEN value ELSE CAST(value AS TEXT) END "
                         "FROM prefs_untyped WHERE key IS NOT NULL AND value IS NOT NULL",
                         reason) &&
                    Exec("DROP TABLE prefs_untyped", reason) && Exec("COMMIT", reason);
    if (!ok) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return false;
    }
    Log::Info("Settings: moved '{}' to the typed prefs layout", m_path.string());
    return true;
}

// May be called repeatedly: finalizing null does nothing and the pointers are reset. Statements go
// before the connection they belong to.
void SqliteSettingsBackend::CloseDatabase() {
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = m_delete = nullptr;
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Moves the map out, so the content can be taken once per opening; the SettingsStore constructor
// does so.
std::map<std::string, SettingsValue> SqliteSettingsBackend::LoadAll() { return std::move(m_loaded); }

bool SqliteSettingsBackend::Commit(const SettingsChanges& changes) {
    if (!m_db || m_readOnly) return false;
    std::string reason;
    // Taking the write lock up front means contention shows before anything has changed. With no
    // transaction begun there is nothing to roll back.
    if (!Exec("BEGIN IMMEDIATE", reason)) {
        Log::Error("Settings flush to '{}' could not start: {}", m_path.string(), reason);
        return false;
    }
    // The wipe comes first so that entries set after it survive: clearAll with one value leaves
    // exactly that row.
    bool ok = !changes.clearAll || Exec("DELETE FROM prefs", reason);
    for (size_t i = 0; ok && i < changes.entries.size(); ++i) {
        const auto& [key, value] = changes.entries[i];
        sqlite3_stmt* statement = value ? m_upsert : m_delete;
        // Bindings outlive a reset, and binding to a statement that is still running fails, so
        // both calls precede the new values.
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
