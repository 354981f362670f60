#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/FrameLoop.h"

namespace Engine::Platform {

// The per-application key/value store. Values are integers, floats or
// strings; reading a missing key, or a key holding another type, answers the
// default. Changes live in memory until flushed.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = {}) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes every pending change in one atomic commit. False (logged) when
    // the commit failed; the changes then stay pending for the next flush.
    virtual bool Save() = 0;
};

using SettingsValue = std::variant<int64_t, double, std::string>;

// One flush: optionally wipe everything first, then set (value) or delete
// (nullopt) each key.
struct SettingsChanges {
    bool clearAll = false;
    std::vector<std::pair<std::string, std::optional<SettingsValue>>> entries;
};

// Where flushed values live. Commit applies all changes or none.
class ISettingsBackend {
public:
    virtual ~ISettingsBackend() = default;
    virtual std::map<std::string, SettingsValue> LoadAll() = 0;
    virtual bool Commit(const SettingsChanges& changes) = 0;
    // A backend that could only be opened for reading: changes stay in memory
    // (warned about once, when it opened) and no flush is tried.
    virtual bool IsReadOnly() const { return false; }
};

// Keeps committed values in memory: the test backend, and the fallback when
// the database cannot be used. SetFailing makes commits fail (tests).
class MemorySettingsBackend : public ISettingsBackend {
public:
    std::map<std::string, SettingsValue> LoadAll() override { return m_committed; }
    bool Commit(const SettingsChanges& changes) override;
    const std::map<std::string, SettingsValue>& Committed() const { return m_committed; }
    size_t CommitCount() const { return m_commits; }
    void SetFailing(bool failing) { m_failing = failing; }

private:
    std::map<std::string, SettingsValue> m_committed;
    size_t m_commits = 0;
    bool m_failing = false;
};

// The store the game uses: an in-memory view over a backend. It flushes on
// Save(), `quietSeconds` after the first unflushed change (Tick), when the
// application pauses or quits, and when SIGTERM/SIGINT was received.
class SettingsStore : public ISettingsStore {
public:
    explicit SettingsStore(std::unique_ptr<ISettingsBackend> backend, double quietSeconds = 1.0);
    ~SettingsStore() override;  // flushes what is pending
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Save() override;

    bool HasPendingChanges() const { return m_clearAll || !m_pending.empty(); }
    // Flushes once `quietSeconds` have passed (in `nowSeconds` time) since the
    // first tick that saw an unflushed change, however often changes follow.
    void Tick(double nowSeconds);
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // Ticks at the end of every frame on the loop's real time, and on a
    // termination signal flushes and asks the loop to quit. Detach before the
    // loop goes away if the store outlives it.
    void AttachToFrameLoop(FrameLoop& loop);
    void DetachFromFrameLoop();

    ISettingsBackend& Backend() { return *m_backend; }

private:
    const SettingsValue* Find(const std::string& key) const;
    void Change(const std::string& key, std::optional<SettingsValue> value);

    std::unique_ptr<ISettingsBackend> m_backend;
    double m_quietSeconds;
    std::map<std::string, SettingsValue> m_values;  // what readers see
    std::map<std::string, std::optional<SettingsValue>> m_pending;
    bool m_clearAll = false;
    bool m_changedSinceTick = false;
    bool m_waiting = false;  // a flush is due m_quietSeconds after m_firstUnflushed
    double m_firstUnflushed = 0.0;
    double m_now = 0.0;
    FrameLoop* m_loop = nullptr;
    HookHandle m_hook;
};

// The store of the data folder: `dataDir/settings.db`, locked for this
// process. Falls back to an in-memory store (with an error logged) when the
// folder is locked by another process or no database can be opened there.
std::unique_ptr<SettingsStore> OpenSettingsStore(const std::filesystem::path& dataDir, double quietSeconds = 1.0);
std::unique_ptr<SettingsStore> CreateMemorySettingsStore(double quietSeconds = 1.0);

// SIGTERM and SIGINT only raise a flag (checked each frame by an attached
// store); a second signal gets the default action.
void InstallTerminationHandlers();
bool TerminationRequested();
void ClearTerminationRequest();  // tests

}  // namespace Engine::Platform
