/*
 * Checks that a log call formats its arguments only when someone receives the text, using an
 * argument that counts its own formatting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

// Counts how often a message with it in is formatted.
struct Costly {
    int* formatted;
};

}  // namespace

template <>
struct fmt::formatter<Costly> : fmt::formatter<std::string_view> {
    auto format(const Costly& costly, format_context& ctx) const {
        // The counter sits behind a pointer, so it can be raised even through a const argument.
        ++*costly.formatted;
        return fmt::formatter<std::string_view>::format("costly", ctx);
    }
};

namespace {

// The log level is global; this puts the old one back when the test's scope ends.
struct LevelGuard {
    Engine::LogLevel saved = Engine::Log::GetLevel();
    ~LevelGuard() { Engine::Log::SetLevel(saved); }
};

TEST(Log, AMessageIsFormattedOnlyWhenItsLevelIsEnabledOrACaptureListens) {
    LevelGuard guard;
    int formatted = 0;
    Engine::Log::SetLevel(Engine::LogLevel::Warning);
    Engine::Log::Debug("step {}", Costly{&formatted});
    Engine::Log::Info("step {}", Costly{&formatted});
    EXPECT_EQ(formatted, 0) << "below the level: never formatted";
    Engine::Log::SetLevel(Engine::LogLevel::Off);
    Engine::Log::Error("step {}", Costly{&formatted});
    EXPECT_EQ(formatted, 0) << "logging off";

    Engine::LogCapture capture;  // captures see every level, so they get the text
    // The level is still Off, so only the capture can cause this formatting.
    Engine::Log::Debug("step {}", Costly{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Debug), std::vector<std::string>{"step costly"});
}

}  // namespace
