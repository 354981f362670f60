/*
 * Serves settings from memory and writes changes to a backend in batches. Setters alter m_values
 * at once and note the same key in m_pending; Save sends the pending set as one commit and clears
 * it only on success. Tick decides when a change has waited long enough, and the frame hook either
 * ticks or, once a signal has raised the flag, saves and quits the loop. No lock guards the maps,
 * so calls on one store must not overlap across threads.
 */
#include "engine/platform/SettingsStore.h"

#include <cmath>
#include <csignal>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsSqlite.h"

namespace Engine::Platform {

namespace {

volatile std::sig_atomic_t g_terminationRequested = 0;

// Only sets the flag, since logging, allocating or saving is not allowed inside a signal handler.
extern "C" void OnTerminationSignal(int) { g_terminationRequested = 1; }

}  // namespace

bool MemorySettingsBackend::Commit(const SettingsChanges& changes) {
    if (m_failing) return false;
    if (changes.clearAll) m_committed.clear();
    for (const auto& [key, value] : changes.entries) {
        if (value)
            m_committed[key] = *value;
        else
            m_committed.erase(key);
    }
    ++m_commits;
    return true;
}

// m_values loads through m_backend, which works because the header declares m_backend first; the
// backend must not be null.
SettingsStore::SettingsStore(std::unique_ptr<ISettingsBackend> backend, double quietSeconds)
    : m_backend(std::move(backend)), m_quietSeconds(quietSeconds), m_values(m_backend->LoadAll()) {}

SettingsStore::~SettingsStore() {
    // The hook captures this object, so it has to go before the members do.
    DetachFromFrameLoop();
    if (HasPendingChanges()) Save();
}

const SettingsValue* SettingsStore::Find(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

bool SettingsStore::HasKey(const std::string& key) const { return Find(key) != nullptr; }

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    const auto* value = Find(key);
    // Types are not converted: a key set with SetFloat gives GetInt's default.
    const auto* number = value ? std::get_if<int64_t>(value) : nullptr;
    if (!number) return defaultValue;
    // A stored number outside int (edited file) is not ours to wrap.
    if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(*number);
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto* value = Find(key);
    const auto* number = value ? std::get_if<double>(value) : nullptr;
    return number ? static_cast<float>(*number) : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto* value = Find(key);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : defaultValue;
}

// Keeps the last change per key: setting 1, 2 and 3 between flushes writes one row with 3. The
// value is copied into m_values before it is moved from.
void SettingsStore::Change(const std::string& key, std::optional<SettingsValue> value) {
    if (value)
        m_values[key] = *value;
    else
        m_values.erase(key);
    m_pending[key] = std::move(value);
    m_changedSinceTick = true;
}

void SettingsStore::SetInt(const std::string& key, int value) { Change(key, SettingsValue(int64_t{value})); }
void SettingsStore::SetFloat(const std::string& key, float value) {
    // The database stores NaN as NULL, which its schema refuses: keeping it
    // would fail every later flush and every other change with it.
    if (std::isnan(value)) {
        Log::Error("Settings: refused a float that is not a number for '{}'", key);
        return;
    }
    Change(key, SettingsValue(static_cast<double>(value)));
}
void SettingsStore::SetString(const std::string& key, const std::string& value) { Change(key, SettingsValue(value)); }
void SettingsStore::DeleteKey(const std::string& key) {
    // Deleting a key that does not exist must not cause a flush.
    if (HasKey(key) || m_pending.count(key)) Change(key, std::nullopt);
}

void SettingsStore::DeleteAll() {
    m_values.clear();
    // The wipe covers earlier changes, so they are dropped; a key set afterwards is written after
    // the wipe.
    m_pending.clear();
    m_clearAll = true;
    m_changedSinceTick = true;
}

bool SettingsStore::Save() {
    if (!HasPendingChanges()) return true;
    if (m_backend->IsReadOnly()) return false;  // said once when it opened; the changes live in memory
    SettingsChanges changes;
    changes.clearAll = m_clearAll;
    changes.entries.reserve(m_pending.size());
    // Copied, not moved, so m_pending is still whole if the commit fails.
    for (const auto& [key, value] : m_pending) changes.entries.emplace_back(key, value);
    if (!m_backend->Commit(changes)) {
        Log::Error("Settings flush failed: {} change(s) kept in memory for the next flush", changes.entries.size());
        m_firstUnflushed = m_now;  // retry after another delay, not every frame
        m_waiting = true;
        return false;
    }
    m_pending.clear();
    m_clearAll = false;
    m_waiting = false;
    return true;
}

void SettingsStore::Tick(double nowSeconds) {
    m_now = nowSeconds;
    if (m_changedSinceTick) {
        m_changedSinceTick = false;
        // Counted from the first unflushed change: a change every frame must
        // not put the flush off for ever.
        if (!m_waiting) {
            m_waiting = true;
            m_firstUnflushed = nowSeconds;
        }
    }
    // With 1.0 quiet seconds, a change seen at 10.0 and another at 10.9 are both written by the
    // first tick at 11.0 or later.
    if (m_waiting && HasPendingChanges() && nowSeconds - m_firstUnflushed >= m_quietSeconds) Save();
}

void SettingsStore::OnApplicationPause(bool paused) {
    if (paused) Save();
}

void SettingsStore::OnApplicationQuit() { Save(); }

void SettingsStore::AttachToFrameLoop(FrameLoop& loop) {
    // At most one hook per store: attaching again replaces the first.
    DetachFromFrameLoop();
    m_loop = &loop;
    m_hook = loop.AddHook(FramePhase::EndOfFrame, [this] {
        // The flag stays set, so this branch repeats each frame until the loop stops; with nothing
        // pending Save returns at once.
        if (TerminationRequested()) {
            Save();
            if (m_loop) m_loop->Quit();
            return;
        }
        Tick(Time::realtimeSinceStartup);
    });
}

void SettingsStore::DetachFromFrameLoop() {
    if (!m_loop) return;
    m_loop->RemoveHook(m_hook);
    m_loop = nullptr;
    m_hook = {};
}

std::unique_ptr<SettingsStore> OpenSettingsStore(const std::filesystem::path& dataDir, double quietSeconds) {
    std::string error;
    auto backend = SqliteSettingsBackend::Open(dataDir, error);
    if (!backend) {
        Log::Error("{}; running on an in-memory settings store (nothing will be kept)", error);
        return CreateMemorySettingsStore(quietSeconds);
    }
    return std::make_unique<SettingsStore>(std::move(backend), quietSeconds);
}

std::unique_ptr<SettingsStore> CreateMemorySettingsStore(double quietSeconds) {
    return std::make_unique<SettingsStore>(std::make_unique<MemorySettingsBackend>(), quietSeconds);
}

// Without SA_RESTART, a blocking system call can return early with EINTR. The reset is per signal,
// so SIGINT after SIGTERM still only raises the flag.
void InstallTerminationHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // a second signal stops a stuck process
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() { return g_terminationRequested != 0; }
// Does not reinstall handlers: a signal already caught once keeps its default action until
// InstallTerminationHandlers runs again.
void ClearTerminationRequest() { g_terminationRequested = 0; }

}  // namespace Engine::Platform
