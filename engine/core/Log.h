#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Trace, Debug, Info, Warning, Error, Off };

// The engine's log: plain-text messages through spdlog, on standard error.
// Messages are the system's own texts, so callers pass them whole; the fmt
// overloads exist for messages with values in them.
namespace Log {

void Write(LogLevel level, std::string_view message);
// Whether a message of this level goes anywhere (the level, or a capture
// listening); the formatting overloads skip the formatting when not.
bool Enabled(LogLevel level);
void SetLevel(LogLevel level);
LogLevel GetLevel();
// "trace", "debug", "info", "warning" (or "warn"), "error", "off"; false when unknown.
[[nodiscard]] bool ParseLevel(std::string_view name, LogLevel& out);

inline void Info(std::string_view message) { Write(LogLevel::Info, message); }
inline void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
inline void Error(std::string_view message) { Write(LogLevel::Error, message); }
inline void Debug(std::string_view message) { Write(LogLevel::Debug, message); }

template <typename... T>
void Info(fmt::format_string<T...> format, T&&... args) {
    if (Enabled(LogLevel::Info)) Write(LogLevel::Info, fmt::format(format, std::forward<T>(args)...));
}
template <typename... T>
void Warning(fmt::format_string<T...> format, T&&... args) {
    if (Enabled(LogLevel::Warning)) Write(LogLevel::Warning, fmt::format(format, std::forward<T>(args)...));
}
template <typename... T>
void Error(fmt::format_string<T...> format, T&&... args) {
    if (Enabled(LogLevel::Error)) Write(LogLevel::Error, fmt::format(format, std::forward<T>(args)...));
}
template <typename... T>
void Debug(fmt::format_string<T...> format, T&&... args) {
    if (Enabled(LogLevel::Debug)) Write(LogLevel::Debug, fmt::format(format, std::forward<T>(args)...));
}

}  // namespace Log

// Collects every message written while it lives, whatever the log level, so
// tests can assert exact texts. Captures nest; each sees all messages.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view message) const;
    size_t Count(LogLevel level) const;
    void Clear();

    // Called by the log for every message.
    void Receive(LogLevel level, std::string_view message);

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace Engine
