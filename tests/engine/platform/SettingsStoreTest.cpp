/*
 * Tests a key-value settings store that keeps changes in memory and flushes them to a backend,
 * either an in-memory one or an SQLite file. Values go in through the setters, and a flush follows
 * from Save, from a quiet period seen by Tick, from pause, quit or destruction, or from a
 * termination signal handled in the frame loop. The tests then look behind the store, at the
 * memory backend's committed map or at the file through a separate SQLite connection. The later
 * tests put the database file in bad states: foreign, locked, read-only, or cut off by a killed
 * process.
 */
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsSqlite.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Platform::MemorySettingsBackend;
using Engine::Platform::SettingsStore;

// Reads the prefs table straight from the file, as another tool would:
// key -> "type:value".
std::map<std::string, std::string> ReadPrefs(const fs::path& db) {
    // A database that cannot be opened or queried records a test failure and gives an empty map,
    // so callers need no check of their own.
    std::map<std::string, std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed;
        // closing a null handle does nothing.
        sqlite3_close(handle);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
        // SQLite converts each column to text on request, so an integer 5 of type int reads as
        // "int:5" and a real 0.5 as "float:0.5". The constructor and the assignment copy the text,
        // which matters because the next step invalidates the column pointers.
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))) + ":" +
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    } else {
        ADD_FAILURE() << "cannot read prefs: " << sqlite3_errmsg(handle);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

// Returns the CREATE TABLE text that SQLite keeps for prefs, or an empty string when there is no
// such table or the file cannot be read.
std::string SchemaOf(const fs::path& db) {
    std::string sql;
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT sql FROM sqlite_master WHERE name = 'prefs'", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return sql;
}

// Opening falls back to a memory store instead of failing, so the backend's dynamic type is what
// tells whether the file is in use.
bool IsSqlite(SettingsStore& store) {
    return dynamic_cast<Engine::Platform::SqliteSettingsBackend*>(&store.Backend()) != nullptr;
}

// ---- Behaviour shared by both backends --------------------------------------------

class SettingsStoreBackends : public ::testing::TestWithParam<const char*> {
protected:
    // Builds the store for the backend named by the test parameter; any name but "memory" opens
    // the database in the fixture's folder. The type check stops the SQLite run from passing on a
    // silent fallback to memory.
    std::unique_ptr<SettingsStore> Open() {
        if (std::string(GetParam()) == "memory") return Engine::Platform::CreateMemorySettingsStore();
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        EXPECT_TRUE(IsSqlite(*store));
        return store;
    }
    // A fixture member outlives the stores, which are locals of the test bodies, so a flush from a
    // store's destructor still finds the folder.
    TestSupport::TempDir dir;
};

TEST_P(SettingsStoreBackends, ValuesAnswerTheirTypeAndDefaultsOtherwise) {
    auto store = Open();
    store->SetInt("coins", 120);
    store->SetFloat("volume", 0.1f);
    store->SetString("rrhlc.rlik", "level_07");
    store->SetInt("negative", -5);
    ASSERT_TRUE(store->Save());

    // One row per key with the answer expected from each getter. A getter of the wrong type gives
    // the caller's default and does not convert: "coins" holds 120, yet GetFloat answers -2.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        // defaults: int -1, float -2, string "none"
        {"coins", 120, -2.0f, "none"},
        {"volume", -1, 0.1f, "none"},
        {"rrhlc.rlik", -1, -2.0f, "level_07"},
        {"negative", -5, -2.0f, "none"},
        {"absent", -1, -2.0f, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
        // The comparison is exact, so 0.1f must come back as the same float, without rounding on
        // the way.
        EXPECT_EQ(store->GetFloat(c.key, -2.0f), c.asFloat);
        EXPECT_EQ(store->GetString(c.key, "none"), c.asString);
        EXPECT_EQ(store->HasKey(c.key), std::string(c.key) != "absent");
    }

    store->SetString("coins", "many");  // a key may change type
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_EQ(store->GetString("coins"), "many");
    store->DeleteKey("volume");
    EXPECT_FALSE(store->HasKey("volume"));
    // DeleteAll and the following SetInt go into the same flush, so their order has to be kept:
    // the old keys go, "after" stays.
    store->DeleteAll();
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasKey("rrhlc.rlik"));
    EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_P(SettingsStoreBackends, QuietPeriodPauseAndQuitFlush) {
    auto store = Open();
    // Tells whether a key has reached the backend. The store's own getters would not do, since
    // they also answer with changes that are not flushed yet.
    auto committedHas = [&](const std::string& key) {
        if (auto* memory = dynamic_cast<MemorySettingsBackend*>(&store->Backend()))
            return memory->Committed().count(key) == 1;
        return ReadPrefs(dir.Path() / "settings.db").count(key) == 1;
    };
    store->SetInt("a", 1);
    store->Tick(10.0);  // the first tick that sees an unflushed change sets the deadline
    // The tick at 10.0 set the deadline to 11.0, so neither 10.9 nor 10.95 may flush.
    store->Tick(10.9);
    EXPECT_FALSE(committedHas("a"));
    store->SetInt("b", 2);  // a further change does not put it off
    store->Tick(10.95);
    EXPECT_FALSE(committedHas("a"));
    store->Tick(11.0);
    EXPECT_TRUE(committedHas("a"));
    EXPECT_TRUE(committedHas("b"));
    EXPECT_FALSE(store->HasPendingChanges());

    // A change every frame (or every half second) still flushes about once a second.
    for (int frame = 0; frame <= 180; ++frame) {
        // The first change is seen at 20.0, which puts the deadline at 21.0. Frame 59 ticks at
        // about 20.98 and must not flush; frame 60 ticks at exactly 21.0 and must.
        store->SetInt("frame", frame);
        store->Tick(20.0 + frame / 60.0);
        if (frame == 59) EXPECT_FALSE(committedHas("frame"));
        if (frame == 60) EXPECT_TRUE(committedHas("frame")) << "flushed one second after the first change";
    }
    // The last frames leave changes with a deadline of about 23.03, and Save has to drop that
    // deadline along with the changes. If it stayed, the tick at 30.0 would flush at once and the
    // half-second steps below would fall into other periods.
    ASSERT_TRUE(store->Save());
    for (int step = 0; step < 4; ++step) {
        // The ticks come at 30.0, 30.5, 31.0 and 31.5. half2 is set just before the tick at 31.0
        // and goes out with that flush, while half3 opens a new period that would end at 32.5.
        store->SetInt("half" + std::to_string(step), step);
        store->Tick(30.0 + step * 0.5);
    }
    EXPECT_TRUE(committedHas("half2")) << "flushed at 31.0, one second after the change at 30.0";
    EXPECT_FALSE(committedHas("half3"));

    store->SetInt("c", 3);
    store->OnApplicationPause(false);  // resuming does not flush
    EXPECT_FALSE(committedHas("c"));
    // No tick follows here, so the pause itself has to flush; the same holds for the quit below.
    store->OnApplicationPause(true);
    EXPECT_TRUE(committedHas("c"));
    store->SetInt("d", 4);
    store->OnApplicationQuit();
    EXPECT_TRUE(committedHas("d"));
}

TEST_P(SettingsStoreBackends, NotANumberIsRefusedAndLaterChangesStillFlush) {
    // The database cannot hold NaN (it reads as NULL): one such value would
    // fail every flush after it and lose all the other changes with it.
    auto store = Open();
    store->SetFloat("volume", 0.5f);
    ASSERT_TRUE(store->Save());
    LogCapture log;
    store->SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Settings: refused a float that is not a number for 'volume'"));
    store->SetInt("coins", 7);
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);  // the last good value stays
    EXPECT_EQ(store->GetInt("coins"), 7);
    // A refused value must not stay behind as a pending change, or the store would never count as
    // flushed.
    EXPECT_FALSE(store->HasPendingChanges());
}

// Runs each TEST_P above once per name. The names are the strings that Open compares.
INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreBackends, ::testing::Values("memory", "sqlite"));

TEST(SettingsStoreTest, FailedFlushKeepsChangesAndRetriesAfterAQuietPeriod) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    // The store takes ownership of the backend, so the raw pointer is taken before the move. It is
    // valid as long as the store lives.
    auto* memory = backend.get();
    SettingsStore store(std::move(backend));
    LogCapture log;
    store.SetInt("coins", 5);
    memory->SetFailing(true);
    // A failed Save reports false and logs one error, but the change stays readable and pending.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Settings flush failed: 1 change(s) kept in memory for the next flush"));
    EXPECT_EQ(store.GetInt("coins"), 5);
    EXPECT_TRUE(store.HasPendingChanges());

    store.Tick(0.0);  // sees the change
    store.Tick(1.0);  // the quiet flush fails too
    // One error came from the Save above and one from the quiet flush at 1.0. That failure starts
    // a new period, so the next attempt is due at 2.0 and the tick at 1.5 does nothing.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    memory->SetFailing(false);
    store.Tick(1.5);  // no retry every frame: a new quiet period first
    EXPECT_TRUE(store.HasPendingChanges());
    store.Tick(2.0);
    EXPECT_FALSE(store.HasPendingChanges());
    // Committed values are variants in which integers are 64 bits wide, hence int64_t for a value
    // set through SetInt.
    EXPECT_EQ(std::get<int64_t>(memory->Committed().at("coins")), 5);
}

// ---- The database file ------------------------------------------------------------

TEST(SettingsStoreSqliteTest, FileHoldsTheSchemaTypedRowsAndLiteralKeys) {
    TestSupport::TempDir dir;
    // A key that would end a quoted SQL literal and drop the table if it were pasted into the
    // statement text. It must come back as an ordinary key.
    const std::string hostileKey = "x'); DROP TABLE prefs; --";
    {
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        store->SetInt("AudioManager_IsSoundActive", 1);
        store->SetFloat("volume", 0.5f);
        store->SetString(hostileKey, "it's \"quoted\"");
        store->SetString("gone", "soon");
        ASSERT_TRUE(store->Save());
        // The four keys set so far. Below, one is deleted and one is added, so the file ends with
        // four rows again.
        EXPECT_EQ(ReadPrefs(dir.Path() / "settings.db").size(), 4u);
        store->DeleteKey("gone");
        store->SetInt("unsaved", 9);  // flushed by the destructor
    }
    // This compares the statement text itself, so even a change of spacing in the store's CREATE
    // TABLE fails here.
    EXPECT_EQ(SchemaOf(dir.Path() / "settings.db"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
              "('int','float','string')), value NOT NULL)");
    EXPECT_EQ(ReadPrefs(dir.Path() / "settings.db"),
              (std::map<std::string, std::string>{{"AudioManager_IsSoundActive", "int:1"},
                                                  {"volume", "float:0.5"},
                                                  {hostileKey, "string:it's \"quoted\""},
                                                  {"unsaved", "int:9"}}));
    // A new store has nothing in memory, so these answers must come from the file.
    auto reopened = Engine::Platform::OpenSettingsStore(dir.Path());
    EXPECT_EQ(reopened->GetString(hostileKey), "it's \"quoted\"");
    EXPECT_EQ(reopened->GetFloat("volume"), 0.5f);
    EXPECT_EQ(reopened->GetInt("unsaved"), 9);
}

// The first store holds the folder's lock for as long as it lives. The second open must neither
// wait nor fail: it logs one error that names both files and goes on in memory.
TEST(SettingsStoreSqliteTest, SecondUserOfTheFolderGetsAnErrorAndAMemoryStore) {
    TestSupport::TempDir dir;
    auto first = Engine::Platform::OpenSettingsStore(dir.Path());
    ASSERT_TRUE(IsSqlite(*first));
    {
        LogCapture log;
        auto second = Engine::Platform::OpenSettingsStore(dir.Path());
        EXPECT_FALSE(IsSqlite(*second));
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "The settings store '" + (dir / "settings.db") +
                                     "' is in use by another process (lock '" + (dir / "settings.lock") +
                                     "' is held); running on an in-memory settings store (nothing will be kept)"));
        second->SetInt("ignored", 1);
        EXPECT_TRUE(second->Save());  // works, in memory only
    }
    // The first store has set nothing, so a row here could only be the second store's change
    // leaking into the file.
    EXPECT_TRUE(ReadPrefs(dir.Path() / "settings.db").empty());
    // The lock belongs to the open store, so destroying it must be enough for the next open to get
    // the database again.
    first.reset();  // lock released
    EXPECT_TRUE(IsSqlite(*Engine::Platform::OpenSettingsStore(dir.Path())));
}

TEST(SettingsStoreSqliteTest, UnreadableDatabaseIsMovedAsideAndAFreshStoreStarts) {
    // Each case fills settings.db with something the store cannot use, before the store is opened
    // for the first time.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"random bytes",
         [](const fs::path& db) {
             // The fixed seed gives the same bytes on every run; the cast keeps the low byte of
             // each number.
             std::mt19937 random(7);
             std::ofstream out(db, std::ios::binary);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(random()));
         }},
        {"text file", [](const fs::path& db) { std::ofstream(db) << "coins=5\n"; }},
        {"foreign prefs table",
         [](const fs::path& db) {
             // This is a valid SQLite file, but its prefs table has neither a key nor a value
             // column, so there is nothing to migrate, unlike the older layout tested further
             // down.
             sqlite3* handle = nullptr;
             sqlite3_open(db.c_str(), &handle);
             sqlite3_exec(handle, "CREATE TABLE prefs(name TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(handle);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        fs::path db = dir.Path() / "settings.db";
        c.make(db);
        // The size is taken before the store touches the file, so that the moved copy can be
        // compared with it.
        auto original = fs::file_size(db);
        LogCapture log;
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        ASSERT_TRUE(IsSqlite(*store));

        fs::path aside;
        // rfind with position 0 is a test for a prefix. The dot at its end keeps out the live
        // settings.db and its -wal and -shm companions, so what remains is the file that was moved
        // away.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind("settings.db.", 0) == 0 &&
                entry.path().extension() != ".db-wal")
                aside = entry.path();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(fs::file_size(aside), original);  // kept intact for inspection
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The message is checked in two pieces, on either side of the reason in brackets, whose
        // wording the test leaves open.
        EXPECT_NE(errors[0].find("The settings database '" + db.string() + "' cannot be read ("), std::string::npos);
        EXPECT_NE(errors[0].find("): moved it to '" + aside.string() + "' and started a fresh store"),
                  std::string::npos);

        store->SetInt("fresh", 1);
        ASSERT_TRUE(store->Save());
        // The fresh database holds the new key and nothing else; "coins=5" from the text file, for
        // one, must not turn up.
        EXPECT_EQ(ReadPrefs(db), (std::map<std::string, std::string>{{"fresh", "int:1"}}));
    }
}

// A child flushes numbered states in a loop and is killed at random moments;
// each time the file must hold one whole flushed state, the last reported
// one or the one whose report the kill cut off.
TEST(SettingsStoreSqliteTest, KillAtAnyMomentKeepsTheLastCompletedFlush) {
    TestSupport::TempDir dir;
    // The fixed seed repeats the same delays on each run, though where the kill lands in the
    // child's work still varies.
    std::mt19937 random(12345);
    // Makes every flush larger, which gives the kill more chance to land in the middle of a write.
    const std::string padding(2048, 'p');
    int lastSeen = 0;
    for (int rounds = 0; rounds < 20; ++rounds) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto store = Engine::Platform::OpenSettingsStore(dir.Path());
            // Counting goes on from the stored number, so the states keep growing from round to
            // round. The check against lastSeen relies on this.
            int start = store->GetInt("n", 0);
            for (int n = start + 1;; ++n) {
                // Several keys per flush, so a torn flush would show.
                store->SetInt("n", n);
                store->SetFloat("half", static_cast<float>(n) + 0.5f);
                store->SetString("text", "flush-" + std::to_string(n) + padding);
                // The values are derived from n, so that a mix of two flushes shows up: n = 7
                // stores 70 to 77 in k0 to k7.
                for (int k = 0; k < 8; ++k) store->SetInt("k" + std::to_string(k), n * 10 + k);
                // Every fifth state removes a key, so deletions are tested as part of the same
                // flush: state 10 has no "odd", state 11 has it again.
                if (n % 5 == 0) store->DeleteKey("odd");
                else store->SetInt("odd", n);
                // _exit skips the destructors and exit handlers that the child inherited from the
                // test process. The two codes tell a failed flush from a failed report.
                if (!store->Save()) _exit(3);
                // The number is reported after Save has returned, so a number in the pipe stands
                // for a finished flush. An int is small enough for a pipe to take in one piece.
                if (write(pipeFds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
            }
        }
        // The parent must close its copy of the write end. Otherwise the reading loop after the
        // kill would never see the end of the pipe and would hang.
        close(pipeFds[1]);
        // Holds the last number the child reported. The first read waits for one report, and after
        // the kill the loop drains those still in the pipe.
        int reported = 0;
        int n = 0;
        // Wait for one flush of this round, then kill after a random moment.
        ASSERT_EQ(read(pipeFds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
        reported = n;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The child has to be gone before the store is opened again, because a living child would
        // still hold the folder's lock.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        while (read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        close(pipeFds[0]);

        LogCapture log;
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        ASSERT_TRUE(IsSqlite(*store));
        // A killed writer is a normal case for the store: no damage report, no file moved aside
        // and no lock error.
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        int stored = store->GetInt("n", -1);
        // The kill may fall between Save and the report. If 41 was reported last and the child
        // died after committing 42, the file holds 42. It cannot hold 43, because 42 is reported
        // before 43 is begun.
        ASSERT_TRUE(stored == reported || stored == reported + 1)
            << "round " << rounds << ": stored " << stored << ", last reported " << reported;
        EXPECT_EQ(store->GetFloat("half"), static_cast<float>(stored) + 0.5f);
        EXPECT_EQ(store->GetString("text"), "flush-" + std::to_string(stored) + padding);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(store->GetInt("k" + std::to_string(k)), stored * 10 + k);
        EXPECT_EQ(store->HasKey("odd"), stored % 5 != 0);
        // Each round waits for at least one new flush on top of the stored state, so the number
        // must rise. An equal or lower one would mean that a finished flush was lost.
        EXPECT_GT(stored, lastSeen);
        lastSeen = stored;
    }
}

// ---- Damaged, locked and read-only stores ------------------------------------------

// A store holding coins=5 and name="kept", closed cleanly.
void MakeStore(const fs::path& dir) {
    auto store = Engine::Platform::OpenSettingsStore(dir);
    store->SetInt("coins", 5);
    store->SetString("name", "kept");
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(store->Save());
}

// Reads a whole file unchanged. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists the files a store has moved out of the way, by the prefix with the trailing dot, which the
// live database and its companion files do not have.
std::vector<std::string> MovedAside(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("settings.db.", 0) == 0) names.push_back(entry.path().string());
    return names;
}

TEST(SettingsStoreSqliteTest, ADatabaseLockedByAnotherProgramIsLeftAloneAndTheRunGoesOnInMemory) {
    TestSupport::TempDir dir;
    MakeStore(dir.Path());
    const fs::path db = dir.Path() / "settings.db";
    const std::string before = Bytes(db);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // In SQLite's WAL mode BEGIN EXCLUSIVE alone still lets others read, so the exclusive locking
    // mode is set first. The UPDATE writes every value back unchanged and serves to hold the write
    // lock.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        EXPECT_FALSE(IsSqlite(*store));
        auto errors = log.Messages(LogLevel::Error);
        // Exactly one error is expected. A locked file is not a damaged one, so the message
        // differs from the one for unreadable databases and nothing may be moved.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("The settings database '" + db.string() + "' is locked by another program ("),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("the file is left as it is; running on an in-memory settings store"),
                  std::string::npos)
            << errors[0];
    }
    // Rolling back and closing releases the lock and drops the UPDATE, so the bytes can be
    // compared with those from before.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
    EXPECT_EQ(Bytes(db), before);
    // With the lock gone, the same file must open again with its old values.
    auto store = Engine::Platform::OpenSettingsStore(dir.Path());
    ASSERT_TRUE(IsSqlite(*store));
    EXPECT_EQ(store->GetInt("coins"), 5);
}

TEST(SettingsStoreSqliteTest, AnUntypedPrefsTableFromAnOlderLayoutIsMigrated) {
    TestSupport::TempDir dir;
    const fs::path db = dir.Path() / "settings.db";
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    // The old table has no type column, so the type must follow from how SQLite stored the value:
    // 5 becomes an int, 0.5 a float, 'kept' a string. The NULL row has no type to take and is
    // dropped, as the new layout forbids NULL.
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                           "INSERT INTO prefs VALUES('coins', 5), ('volume', 0.5), ('name', 'kept'), ('gone', NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);

    LogCapture log;
    auto store = Engine::Platform::OpenSettingsStore(dir.Path());
    ASSERT_TRUE(IsSqlite(*store));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The migration happens in place; moving the file aside would lose the player's values.
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
    EXPECT_EQ(store->GetInt("coins"), 5);
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);
    EXPECT_EQ(store->GetString("name"), "kept");
    EXPECT_FALSE(store->HasKey("gone"));
    // Closing the store first means that the checks below see what is left in the file.
    store.reset();
    EXPECT_EQ(SchemaOf(db),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
              "('int','float','string')), value NOT NULL)");
    EXPECT_EQ(ReadPrefs(db), (std::map<std::string, std::string>{
                                 {"coins", "int:5"}, {"volume", "float:0.5"}, {"name", "string:kept"}}));
}

#ifdef SETTINGS_PROBE
// Mode bits do not stop root, so these run the probe as the unprivileged
// "nobody" on a folder prepared for it.
TEST(SettingsStoreSqliteTest, ReadOnlyStoresLoadReadOnlyWarnOnceAndStayUntouched) {
    if (!fs::exists("/usr/bin/setpriv") && !fs::exists("/bin/setpriv"))
        GTEST_SKIP() << "setpriv is missing: cannot run the store as an unprivileged user";
    // The same id is written out as 65534 in the setpriv command below, so the two must change
    // together.
    constexpr uid_t kNobody = 65534;
    // The flags say what the unprivileged user may write. Each case leaves at least one obstacle:
    // the files, the folder, or an old shared-memory file.
    struct Case {
        const char* name;
        bool folderWritable;
        bool fileWritable;
        bool staleReadOnlyShm;
    } cases[] = {
        {"read-only file", true, false, false},
        {"read-only folder", false, true, false},
        {"stale read-only -shm", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        MakeStore(dir.Path());
        const fs::path db = dir.Path() / "settings.db";
        const fs::path lock = dir.Path() / "settings.lock";
        if (c.staleReadOnlyShm) {
            // The -shm of a live connection, left behind by another user.
            sqlite3* live = nullptr;
            ASSERT_EQ(sqlite3_open(db.c_str(), &live), SQLITE_OK);
            // Running a query makes SQLite create the -shm file. It is copied while the connection
            // is open, because the last connection to close deletes it; the copy is then written
            // back with mode 0444.
            ASSERT_EQ(sqlite3_exec(live, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
            const std::string shm = Bytes(dir.Path() / "settings.db-shm");
            sqlite3_close(live);
            ASSERT_FALSE(shm.empty());
            std::ofstream(dir.Path() / "settings.db-shm", std::ios::binary) << shm;
            ASSERT_EQ(chmod((dir / "settings.db-shm").c_str(), 0444), 0);
        }
        // What stays with the test's own user is readable but not writable for the probe. What
        // should be writable is handed over with chown, which needs root.
        ASSERT_EQ(chmod(dir.Path().c_str(), c.folderWritable ? 0755 : 0555), 0);
        if (c.folderWritable) ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
        // chmod must succeed on the lock file too, so this relies on settings.lock staying in the
        // folder after the store is closed.
        for (const fs::path& file : {db, lock}) {
            ASSERT_EQ(chmod(file.c_str(), 0644), 0);
            if (c.fileWritable) ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
        }
        // Read after all the preparations, so that a difference at the end can only come from the
        // probe's run.
        const std::string before = Bytes(db);

        // SETTINGS_PROBE has to be a string literal, as it is joined to its neighbours at compile
        // time. The redirection puts the probe's error output into the same text, where the
        // warnings are looked for.
        const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " SETTINGS_PROBE " '" +
                                    dir.Path().string() + "' 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
            // The probe must end with code 0 even though its save fails: a read-only store is a
            // warning, not a reason to stop.
            EXPECT_EQ(pclose(pipe), 0) << output;
        }
        EXPECT_NE(output.find("coins=5\n"), std::string::npos) << output;
        EXPECT_NE(output.find("name=kept\n"), std::string::npos) << output;
        EXPECT_NE(output.find("save=0\n"), std::string::npos) << "nothing reaches the file\n" << output;
        EXPECT_NE(output.find("after=99\n"), std::string::npos) << "the change lives in memory\n" << output;
        const std::string warning = "The settings database '" + db.string() + "' cannot be written (";
        const size_t first = output.find(warning);
        EXPECT_NE(first, std::string::npos) << output;
        // Searches on from just after the first match. If there was none, npos + 1 wraps to 0 and
        // the search simply starts at the beginning.
        EXPECT_EQ(output.find(warning, first + 1), std::string::npos) << "warned once\n" << output;
        EXPECT_NE(output.find("your saved progress is loaded, but changes are kept only until the game quits"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("moved it to"), std::string::npos) << output;
        EXPECT_EQ(output.find("flush"), std::string::npos) << "no failed flush is reported\n" << output;
        chmod(dir.Path().c_str(), 0755);
        EXPECT_TRUE(MovedAside(dir.Path()).empty());
        EXPECT_EQ(Bytes(db), before);
    }
}
#endif

// ---- Frame loop and signals ---------------------------------------------------------

TEST(SettingsStoreTest, TerminationSignalFlushesFromTheFrameLoopAndQuits) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    auto* memory = backend.get();
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    // Declared after the loop and so destroyed before it, which keeps the loop alive for as long
    // as the store is attached.
    SettingsStore store(std::move(backend));
    store.AttachToFrameLoop(loop);
    store.SetInt("coins", 3);
    EXPECT_TRUE(loop.RunFrame());
    EXPECT_EQ(memory->CommitCount(), 0u);  // still inside the quiet period

    // The request is a process-wide flag, so one left by an earlier test is cleared before the
    // handlers go in.
    Engine::Platform::ClearTerminationRequest();
    Engine::Platform::InstallTerminationHandlers();
    // raise returns after the handler has run, so the flag can be checked at once. The flush and
    // the quit are then left to the next frame.
    std::raise(SIGTERM);
    EXPECT_TRUE(Engine::Platform::TerminationRequested());
    loop.RunFrame();
    EXPECT_TRUE(loop.QuitRequested());
    // The signal and the quit that follows must lead to one commit between them, not two.
    EXPECT_EQ(memory->CommitCount(), 1u);
    EXPECT_EQ(std::get<int64_t>(memory->Committed().at("coins")), 3);
    // Flag and handlers belong to the process and would otherwise leak into the tests that run
    // after this one.
    Engine::Platform::ClearTerminationRequest();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(SettingsStoreTest, FrameLoopFlushesAfterAboutOneQuietSecond) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    auto* memory = backend.get();
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    SettingsStore store(std::move(backend));
    store.AttachToFrameLoop(loop);
    store.SetInt("coins", 3);
    int frames = 0;
    // The limit of 600 frames is ten simulated seconds; it ends the loop if the flush never comes.
    while (memory->CommitCount() == 0 && frames < 600) {
        loop.RunFrame();
        ++frames;
    }
    // At 60 frames per second the quiet second takes 60 frames after the first tick that sees the
    // change. The upper bound leaves a few frames for that first tick and for rounding.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 63);
}

TEST(SettingsStoreAppTest, HeadlessRunLeavesADatabase) {
    TestSupport::TempDir dir;
    // Runs the program as a process of its own, so the database is read after that process has
    // ended.
    auto result = TestSupport::RunRagflip({"--headless", "--data-dir", dir.Path().string(), "--frames", "1"});
    // One frame is too short for the boot, which the exit code says; the store is there all the same.
    ASSERT_EQ(result.exitCode, 1) << result.err;
    ASSERT_TRUE(fs::exists(dir.Path() / "settings.db"));
    // Within one frame only start-up code that flushes on purpose has written:
    // the shop's record, flushed once the defaults are granted.
    for (const auto& [key, value] : ReadPrefs(dir.Path() / "settings.db"))
        EXPECT_EQ(key, "Game.Shop.Data.ShopData") << value;
    // The loop above also passes on an empty table, so this checks that the prefs table exists.
    EXPECT_FALSE(SchemaOf(dir.Path() / "settings.db").empty());
}

}  // namespace
