// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TempDir.h"

namespace {

TEST(AppAllocation, TheCounterSeesAllocations) {
    const long before = TestSupport::HeapAllocations();
    TestSupport::AllocateTwiceOutOfSight();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 2);
}

// The real program, headless and in-process: boot, game scene, welcome pop-up.
// Once it has settled, a frame allocates nothing.
TEST(AppAllocation, ASteadyStateFrameOfTheHeadlessAppAllocatesNothing) {
    constexpr int kFrames = 900;    // 15 simulated seconds
    constexpr int kMeasured = 120;  // the last two seconds
    TestSupport::TempDir data;
    App::AppOptions options;
    options.headless = true;
    options.frames = kFrames;
    options.dataDir = data.Path().string();
    options.logLevel = Engine::LogLevel::Warning;
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();
    App::Application app(options);
    Engine::FrameLoop* loop = Engine::FrameLoop::Current();
    ASSERT_NE(loop, nullptr);
    // Read at the start of every frame into storage made beforehand.
    static std::array<long, kFrames + 2> counts{};
    static int frame = 0;
    frame = 0;
    const Engine::HookHandle hook = loop->AddHook(
        Engine::FramePhase::Input,
        [] {
            if (frame < static_cast<int>(counts.size())) counts[frame++] = TestSupport::HeapAllocations();
        },
        -1000);
    EXPECT_EQ(app.Run(), 0);
    ASSERT_GE(frame, kFrames);
    std::string perFrame;
    long total = 0;
    for (int i = kFrames - kMeasured; i < kFrames; ++i) {
        const long made = counts[i] - counts[i - 1];
        total += made;
        if (made) perFrame += " frame " + std::to_string(i) + ": " + std::to_string(made) + ";";
    }
    EXPECT_EQ(total, 0) << "allocations in the last " << kMeasured << " frames:" << perFrame;
    (void)hook;
}

}  // namespace
