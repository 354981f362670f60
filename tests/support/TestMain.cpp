#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // No test needs a sound card or a display unless it asks for one.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests assert on captured messages; the console stays quiet unless asked.
    Engine::Log::SetLevel(Engine::LogLevel::Off);
    return RUN_ALL_TESTS();
}
