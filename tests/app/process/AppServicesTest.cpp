/*
 * Builds the application headless and checks the services its container hands out: that they are
 * bound before a later installer runs, and that some of them work through the real frame loop.
 * Constructing the application is enough to install the bindings and make its loop current, so a
 * test can either call Run() for the whole run or drive single frames itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/RunReport.h"
#include "engine/di/Container.h"
#include "engine/input/TouchStream.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/WebRequest.h"
#include "framework/commands/AssetsProvider.h"
#include "framework/commands/NetworkExtension.h"
#include "tests/engine/platform/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace {

using Movra::Core::Commands::AssetsProvider;
using Movra::Core::Commands::NetworkExtension;

App::AppOptions Headless(const TestSupport::TempDir& dir) {
    App::AppOptions options;
    options.headless = true;
    options.frames = 60;
    options.dataDir = (dir.Path() / "data").string();
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();
    return options;
}

// What an application-wide installer after the program's own sees while it
// installs: the services are bound already.
struct SeenAtInstall {
    // All start as false, so an installer that never ran fails the check as well.
    bool provider = false, report = false, folder = false, audio = false, web = false, haptics = false, touches = false;
};

// Writes what it finds into a struct held by reference, so that struct must outlive the
// installer's work; the test declares it before the application.
class LookingInstaller final : public Engine::DI::Installer {
public:
    explicit LookingInstaller(SeenAtInstall& seen) : m_seen(seen) {}
    void InstallBindings(Engine::DI::Container& c) override {
        m_seen.provider = c.HasBinding<AssetsProvider>();
        m_seen.report = c.HasBinding<Engine::RunReport>();
        m_seen.folder = c.HasBinding<Engine::Platform::DataFolder>();
        m_seen.audio = c.HasBinding<Engine::Platform::AudioDevice>();
        m_seen.web = c.HasBinding<Engine::Platform::IWebRequests>();
        m_seen.haptics = c.HasBinding<Engine::Platform::IHaptics>();
        m_seen.touches = c.HasBinding<Engine::Input::TouchStream>();
    }

private:
    SeenAtInstall& m_seen;
};

TEST(AppServices, EveryServiceIsInTheApplicationContainerBeforeTheOtherInstallersRun) {
    TestSupport::TempDir dir;
    SeenAtInstall seen;
    App::Application app(Headless(dir), {std::make_shared<LookingInstaller>(seen)});
    EXPECT_TRUE(seen.provider && seen.report && seen.folder && seen.audio && seen.web && seen.haptics && seen.touches);

    Engine::DI::Container& c = *app.AppContainer();
    EXPECT_EQ(c.Resolve<Engine::Platform::DataFolder>()->path, dir.Path() / "data");
    auto audio = c.Resolve<Engine::Platform::AudioDevice>();
    EXPECT_TRUE(audio->IsOpen());
    EXPECT_EQ(audio->DriverName(), "dummy") << "a headless run opens no sound card";
    // Addresses are compared, not contents: the container and the application must share one
    // report.
    EXPECT_EQ(&c.Resolve<Engine::RunReport>()->Json(), &app.Report().Json());

    // The preload of the "Preload" label starts with the container and ends within the run.
    auto provider = c.Resolve<AssetsProvider>();
    // This has to be asked before Run(), whose frames finish the preload.
    EXPECT_TRUE(provider->IsPreloading());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(provider->IsPreloading());
    EXPECT_EQ(app.Report().Json()["preload_completed"], true);
}

TEST(AppServices, TheTouchStreamCarriesAScriptedFingerToTheNextFrame) {
    TestSupport::TempDir dir;
    App::Application app(Headless(dir));
    auto touches = app.AppContainer()->Resolve<Engine::Input::TouchStream>();
    // The key pairs a touch source with a finger number, and Up must be given the same key as Down
    // to end that touch.
    const Engine::Input::PointerKey finger{touches->NewSource(), 1};
    touches->Down(finger, Engine::Vector2(120.0f, 300.0f));
    Engine::FrameLoop::Current()->RunFrame();
    ASSERT_EQ(touches->TouchCount(), 1);
    EXPECT_EQ(touches->GetTouch(0).phase, Engine::Input::TouchPhase::Began);
    EXPECT_EQ(touches->GetTouch(0).position, Engine::Vector2(120.0f, 300.0f));
    touches->Up(finger, Engine::Vector2(120.0f, 300.0f));
    Engine::FrameLoop::Current()->RunFrame();
    // A lifted finger is still listed in the frame that handles its Up, so readers of the stream
    // can see the touch end.
    EXPECT_EQ(touches->GetTouch(0).phase, Engine::Input::TouchPhase::Ended);
}

TEST(AppServices, TheInternetCheckGoesThroughTheApplicationsWebRequests) {
    TestSupport::TempDir dir;
    TestSupport::LoopbackServer server;
    App::Application app(Headless(dir));
    Engine::FrameLoop& loop = *Engine::FrameLoop::Current();

    // Empty means no answer yet, which a plain bool could not tell from a failed check.
    std::optional<bool> online, offline;
    NetworkExtension::CheckInternetConnection([&](bool ok) { online = ok; }, server.Url("/hello"));
    NetworkExtension::CheckInternetConnection(
        [&](bool ok) { offline = ok; },
        "http://127.0.0.1:" + std::to_string(TestSupport::LoopbackServer::ClosedPort()) + "/hello");
    // The condition asks whether both have a value, not what the value is: offline holding false
    // counts as answered.
    ASSERT_TRUE(TestSupport::RunFramesUntil(loop, [&] { return online && offline; }));
    EXPECT_TRUE(*online);
    EXPECT_FALSE(*offline);
}

}  // namespace
