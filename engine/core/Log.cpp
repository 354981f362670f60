/*
 * Sends each message along two independent paths: to every live capture whatever its level, and to
 * a standard error logger if it passes the current level. Both paths share one process-wide state,
 * created on first use. Captures enrol themselves there on construction and leave on destruction,
 * while a separate atomic count lets callers find out cheaply whether formatting a message is
 * worthwhile.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace Engine {

namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::mutex capturesMutex;
    // Not owned: each capture removes its own pointer in its destructor.
    std::vector<LogCapture*> captures;
    std::atomic<int> captureCount{0};  // read without the lock on every message
    std::atomic<LogLevel> level{LogLevel::Info};

    LogState() {
        logger = std::make_shared<spdlog::logger>("ragflip", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // Lets everything through here, so that `level` above is the single filter.
        logger->set_level(spdlog::level::trace);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return spdlog::level::trace;
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
    auto& state = State();
    {
        std::lock_guard lock(state.capturesMutex);
        // Runs under capturesMutex, so a capture can't be destroyed halfway through. Receive then
        // takes the capture's own mutex; it must not log, as that would lock capturesMutex again.
        for (auto* capture : state.captures) capture->Receive(level, message);
    }
    // Off sorts above every other level and would pass the comparison, hence the second test. The
    // text goes in as an argument, so braces in it are printed and not parsed as a format.
    if (level >= state.level && level != LogLevel::Off) state.logger->log(ToSpd(level), "{}", message);
}

// With the level at Warning, an Info message gives false, but true as soon as one capture lives.
bool Enabled(LogLevel level) {
    auto& state = State();
    return (level >= state.level.load(std::memory_order_relaxed) && level != LogLevel::Off) ||
           state.captureCount.load(std::memory_order_relaxed) > 0;
}

void SetLevel(LogLevel level) { State().level = level; }
LogLevel GetLevel() { return State().level; }

// Matches whole names in lower case, so "Info" fails; `out` is left untouched on failure.
bool ParseLevel(std::string_view name, LogLevel& out) {
    struct Name {
        std::string_view text;
        LogLevel level;
    };
    static constexpr Name names[] = {{"trace", LogLevel::Trace},     {"debug", LogLevel::Debug},
                                     {"info", LogLevel::Info},       {"warning", LogLevel::Warning},
                                     {"warn", LogLevel::Warning},    {"error", LogLevel::Error},
                                     {"off", LogLevel::Off}};
    for (const auto& n : names) {
        if (n.text == name) {
            out = n.level;
            return true;
        }
    }
    return false;
}

}  // namespace Log

LogCapture::LogCapture() {
    auto& state = State();
    std::lock_guard lock(state.capturesMutex);
    state.captures.push_back(this);
    ++state.captureCount;
}

LogCapture::~LogCapture() {
    auto& state = State();
    // Waits for a Write that is still delivering to this capture, before its members go away.
    std::lock_guard lock(state.capturesMutex);
    std::erase(state.captures, this);
    --state.captureCount;
}

void LogCapture::Receive(LogLevel level, std::string_view message) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{level, std::string(message)});
}

// Answers a copy, so the caller can read it while other threads keep logging.
std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : m_entries)
        if (e.level == level) out.push_back(e.message);
    return out;
}

// Compares the whole text; a part of a message doesn't match.
bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.level == level && e.message == message; });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace Engine
