/*
 * Checks how pause and quit notices reach their listeners. Repeated pause reports count as one
 * change, and a termination signal is noticed by the frame loop, which raises quit once and then
 * ends.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/SettingsStore.h"

using namespace Engine;
using namespace Engine::Platform;

TEST(AppLifecycle, PauseIsRaisedOnChangesOnly) {
    AppLifecycle lifecycle(nullptr);
    std::vector<bool> seen;
    lifecycle.OnPause.Add([&](bool paused) { seen.push_back(paused); }).Release();
    lifecycle.NotifyPaused(true);   // focus lost
    lifecycle.NotifyPaused(true);   // then minimised: the same pause
    lifecycle.NotifyPaused(false);  // restored
    lifecycle.NotifyPaused(false);
    lifecycle.NotifyPaused(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(lifecycle.IsPaused());
}

TEST(AppLifecycle, TerminationSignalRaisesQuitOnceAndStopsTheLoop) {
    FrameLoop loop{std::make_unique<SimulatedClock>(60.0)};
    AppLifecycle lifecycle(&loop);
    int quits = 0;
    lifecycle.OnQuit.Add([&] { ++quits; }).Release();
    AppLifecycle::InstallSignalHandlers();
    // The request belongs to the process, not to this loop, so one left over would make the first
    // frame below return false.
    ClearTerminationRequest();

    EXPECT_TRUE(loop.RunFrame());
    EXPECT_EQ(quits, 0);
    std::raise(SIGTERM);
    EXPECT_FALSE(loop.RunFrame());  // quit requested during this frame
    EXPECT_EQ(quits, 1);
    loop.RunFrame();
    lifecycle.NotifyQuit();  // a window close after the signal changes nothing
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(lifecycle.HasQuit());
    ClearTerminationRequest();
    // Puts back the default action, so that a later SIGTERM ends the test process again.
    std::signal(SIGTERM, SIG_DFL);
}
