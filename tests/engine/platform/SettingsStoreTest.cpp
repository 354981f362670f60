#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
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
    std::map<std::string, std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        ADD_FAILURE() << "cannot open " << db;
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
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

bool IsSqlite(SettingsStore& store) {
    return dynamic_cast<Engine::Platform::SqliteSettingsBackend*>(&store.Backend()) != nullptr;
}

// ---- Behaviour shared by both backends --------------------------------------------

class SettingsStoreBackends : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<SettingsStore> Open() {
        if (std::string(GetParam()) == "memory") return Engine::Platform::CreateMemorySettingsStore();
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        EXPECT_TRUE(IsSqlite(*store));
        return store;
    }
    TestSupport::TempDir dir;
};

TEST_P(SettingsStoreBackends, ValuesAnswerTheirTypeAndDefaultsOtherwise) {
    auto store = Open();
    store->SetInt("coins", 120);
    store->SetFloat("volume", 0.1f);
    store->SetString("rrhlc.rlik", "level_07");
    store->SetInt("negative", -5);
    ASSERT_TRUE(store->Save());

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
        EXPECT_EQ(store->GetFloat(c.key, -2.0f), c.asFloat);
        EXPECT_EQ(store->GetString(c.key, "none"), c.asString);
        EXPECT_EQ(store->HasKey(c.key), std::string(c.key) != "absent");
    }

    store->SetString("coins", "many");  // a key may change type
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_EQ(store->GetString("coins"), "many");
    store->DeleteKey("volume");
    EXPECT_FALSE(store->HasKey("volume"));
    store->DeleteAll();
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasKey("rrhlc.rlik"));
    EXPECT_EQ(store->GetInt("after"), 1);
}

TEST_P(SettingsStoreBackends, QuietPeriodPauseAndQuitFlush) {
    auto store = Open();
    auto committedHas = [&](const std::string& key) {
        if (auto* memory = dynamic_cast<MemorySettingsBackend*>(&store->Backend()))
            return memory->Committed().count(key) == 1;
        return ReadPrefs(dir.Path() / "settings.db").count(key) == 1;
    };
    store->SetInt("a", 1);
    store->Tick(10.0);  // first tick that sees the change starts the quiet period
    store->Tick(10.9);
    EXPECT_FALSE(committedHas("a"));
    store->SetInt("b", 2);  // a further change restarts it
    store->Tick(11.0);
    store->Tick(11.9);
    EXPECT_FALSE(committedHas("a"));
    store->Tick(12.0);
    EXPECT_TRUE(committedHas("a"));
    EXPECT_TRUE(committedHas("b"));
    EXPECT_FALSE(store->HasPendingChanges());

    store->SetInt("c", 3);
    store->OnApplicationPause(false);  // resuming does not flush
    EXPECT_FALSE(committedHas("c"));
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
    EXPECT_FALSE(store->HasPendingChanges());
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreBackends, ::testing::Values("memory", "sqlite"));

TEST(SettingsStoreTest, FailedFlushKeepsChangesAndRetriesAfterAQuietPeriod) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    auto* memory = backend.get();
    SettingsStore store(std::move(backend));
    LogCapture log;
    store.SetInt("coins", 5);
    memory->SetFailing(true);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Settings flush failed: 1 change(s) kept in memory for the next flush"));
    EXPECT_EQ(store.GetInt("coins"), 5);
    EXPECT_TRUE(store.HasPendingChanges());

    store.Tick(0.0);  // sees the change
    store.Tick(1.0);  // the quiet flush fails too
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    memory->SetFailing(false);
    store.Tick(1.5);  // no retry every frame: a new quiet period first
    EXPECT_TRUE(store.HasPendingChanges());
    store.Tick(2.0);
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(std::get<int64_t>(memory->Committed().at("coins")), 5);
}

// ---- The database file ------------------------------------------------------------

TEST(SettingsStoreSqliteTest, FileHoldsTheSchemaTypedRowsAndLiteralKeys) {
    TestSupport::TempDir dir;
    const std::string hostileKey = "x'); DROP TABLE prefs; --";
    {
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        store->SetInt("AudioManager_IsSoundActive", 1);
        store->SetFloat("volume", 0.5f);
        store->SetString(hostileKey, "it's \"quoted\"");
        store->SetString("gone", "soon");
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(ReadPrefs(dir.Path() / "settings.db").size(), 4u);
        store->DeleteKey("gone");
        store->SetInt("unsaved", 9);  // flushed by the destructor
    }
    EXPECT_EQ(SchemaOf(dir.Path() / "settings.db"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
              "('int','float','string')), value NOT NULL)");
    EXPECT_EQ(ReadPrefs(dir.Path() / "settings.db"),
              (std::map<std::string, std::string>{{"AudioManager_IsSoundActive", "int:1"},
                                                  {"volume", "float:0.5"},
                                                  {hostileKey, "string:it's \"quoted\""},
                                                  {"unsaved", "int:9"}}));
    auto reopened = Engine::Platform::OpenSettingsStore(dir.Path());
    EXPECT_EQ(reopened->GetString(hostileKey), "it's \"quoted\"");
    EXPECT_EQ(reopened->GetFloat("volume"), 0.5f);
    EXPECT_EQ(reopened->GetInt("unsaved"), 9);
}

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
    EXPECT_TRUE(ReadPrefs(dir.Path() / "settings.db").empty());
    first.reset();  // lock released
    EXPECT_TRUE(IsSqlite(*Engine::Platform::OpenSettingsStore(dir.Path())));
}

TEST(SettingsStoreSqliteTest, UnreadableDatabaseIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"random bytes",
         [](const fs::path& db) {
             std::mt19937 random(7);
             std::ofstream out(db, std::ios::binary);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(random()));
         }},
        {"text file", [](const fs::path& db) { std::ofstream(db) << "coins=5\n"; }},
        {"foreign prefs table",
         [](const fs::path& db) {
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
        auto original = fs::file_size(db);
        LogCapture log;
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        ASSERT_TRUE(IsSqlite(*store));

        fs::path aside;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind("settings.db.", 0) == 0 &&
                entry.path().extension() != ".db-wal")
                aside = entry.path();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(fs::file_size(aside), original);  // kept intact for inspection
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("The settings database '" + db.string() + "' cannot be read ("), std::string::npos);
        EXPECT_NE(errors[0].find("): moved it to '" + aside.string() + "' and started a fresh store"),
                  std::string::npos);

        store->SetInt("fresh", 1);
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(ReadPrefs(db), (std::map<std::string, std::string>{{"fresh", "int:1"}}));
    }
}

// A child flushes numbered states in a loop and is killed at random moments;
// each time the file must hold one whole flushed state, the last reported
// one or the one whose report the kill cut off.
TEST(SettingsStoreSqliteTest, KillAtAnyMomentKeepsTheLastCompletedFlush) {
    TestSupport::TempDir dir;
    std::mt19937 random(12345);
    const std::string padding(2048, 'p');
    int lastSeen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int rounds = 0;
    for (; rounds < 40 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto store = Engine::Platform::OpenSettingsStore(dir.Path());
            int start = store->GetInt("n", 0);
            for (int n = start + 1;; ++n) {
                // Several keys per flush, so a torn flush would show.
                store->SetInt("n", n);
                store->SetFloat("half", static_cast<float>(n) + 0.5f);
                store->SetString("text", "flush-" + std::to_string(n) + padding);
                for (int k = 0; k < 8; ++k) store->SetInt("k" + std::to_string(k), n * 10 + k);
                if (n % 5 == 0) store->DeleteKey("odd");
                else store->SetInt("odd", n);
                if (!store->Save()) _exit(3);
                if (write(pipeFds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
            }
        }
        close(pipeFds[1]);
        int reported = 0;
        int n = 0;
        // Wait for one flush of this round, then kill after a random moment.
        ASSERT_EQ(read(pipeFds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
        reported = n;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
        while (read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        close(pipeFds[0]);

        LogCapture log;
        auto store = Engine::Platform::OpenSettingsStore(dir.Path());
        ASSERT_TRUE(IsSqlite(*store));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        int stored = store->GetInt("n", -1);
        ASSERT_TRUE(stored == reported || stored == reported + 1)
            << "round " << rounds << ": stored " << stored << ", last reported " << reported;
        EXPECT_EQ(store->GetFloat("half"), static_cast<float>(stored) + 0.5f);
        EXPECT_EQ(store->GetString("text"), "flush-" + std::to_string(stored) + padding);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(store->GetInt("k" + std::to_string(k)), stored * 10 + k);
        EXPECT_EQ(store->HasKey("odd"), stored % 5 != 0);
        EXPECT_GT(stored, lastSeen);
        lastSeen = stored;
    }
    EXPECT_GE(rounds, 10);
}

// ---- Frame loop and signals ---------------------------------------------------------

TEST(SettingsStoreTest, TerminationSignalFlushesFromTheFrameLoopAndQuits) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    auto* memory = backend.get();
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    SettingsStore store(std::move(backend));
    store.AttachToFrameLoop(loop);
    store.SetInt("coins", 3);
    EXPECT_TRUE(loop.RunFrame());
    EXPECT_EQ(memory->CommitCount(), 0u);  // still inside the quiet period

    Engine::Platform::ClearTerminationRequest();
    Engine::Platform::InstallTerminationHandlers();
    std::raise(SIGTERM);
    EXPECT_TRUE(Engine::Platform::TerminationRequested());
    loop.RunFrame();
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_EQ(memory->CommitCount(), 1u);
    EXPECT_EQ(std::get<int64_t>(memory->Committed().at("coins")), 3);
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
    while (memory->CommitCount() == 0 && frames < 600) {
        loop.RunFrame();
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 63);
}

TEST(SettingsStoreAppTest, HeadlessRunLeavesADatabase) {
    TestSupport::TempDir dir;
    auto result = TestSupport::RunRagflip({"--headless", "--data-dir", dir.Path().string(), "--frames", "1"});
    // One frame is too short for the boot, which the exit code says; the store is there all the same.
    ASSERT_EQ(result.exitCode, 1) << result.err;
    ASSERT_TRUE(fs::exists(dir.Path() / "settings.db"));
    EXPECT_TRUE(ReadPrefs(dir.Path() / "settings.db").empty());
    EXPECT_FALSE(SchemaOf(dir.Path() / "settings.db").empty());
}

}  // namespace
