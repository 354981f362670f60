/*
 * Tests the small helpers around the engine: connection checks, screen change events, objects kept
 * across scene unloads and the safe stopping of routines. The network tests talk to a loopback
 * server and run frames until an answer arrives, while the scene tests use a simulated clock at 60
 * frames a second, so 60 frames stand for one second. The web request service and the screen
 * events are static, so whatever a test attaches to them has to be taken off again before its
 * locals go away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/platform/WebRequest.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "framework/commands/DeviceChange.h"
#include "framework/commands/DontDestroyOnLoad.h"
#include "framework/commands/NetworkExtension.h"
#include "framework/commands/RoutineExtensions.h"
#include "tests/engine/platform/LoopbackServer.h"

using namespace Movra::Core::Commands;
using TestSupport::LoopbackServer;
using TestSupport::RunFramesUntil;

namespace {

struct NetworkFixture : ::testing::Test {
    LoopbackServer server;
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    // Built on the loop and declared after it, so the fixture lets go of the service before the
    // loop is destroyed.
    std::shared_ptr<Engine::Platform::WebRequests> requests = std::make_shared<Engine::Platform::WebRequests>(&loop);

    void SetUp() override { NetworkExtension::SetWebRequests(requests); }
    // Runs before the fixture's members are destroyed, so the static helper is not left with a
    // service whose loop is gone.
    void TearDown() override { NetworkExtension::SetWebRequests({}); }
};

}  // namespace

TEST_F(NetworkFixture, CheckReportsSuccessOnlyForASuccessfulAnswer) {
    struct Case {
        std::string url;
        bool expected;
    };
    const std::vector<Case> cases = {
        {server.Url("/hello"), true},
        {server.Url("/missing"), false},
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<bool> answer;
        NetworkExtension::CheckInternetConnection([&](bool ok) { answer = ok; }, c.url);
        EXPECT_FALSE(answer.has_value());  // answers arrive in a later frame
        // Has to succeed before the loop goes on, because the callback writes to a local of this
        // iteration.
        ASSERT_TRUE(RunFramesUntil(loop, [&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
    }
}

TEST_F(NetworkFixture, AsyncCheckYieldsFramesUntilTheSharedFlagIsSet) {
    bool online = false, done = false;
    Engine::Routines().Start([&]() -> Engine::Routine {
        co_await NetworkExtension::CheckInternetConnectionAsync(server.Url("/hello"), online);
        done = true;
    });
    EXPECT_FALSE(NetworkExtension::HasResult());
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return done; }));
    EXPECT_TRUE(online);
    EXPECT_TRUE(NetworkExtension::HasResult());

    // Starts as the opposite of the expected answer, so a check that wrote nothing would be
    // noticed.
    bool offline = true;
    done = false;
    Engine::Routines().Start([&]() -> Engine::Routine {
        co_await NetworkExtension::CheckInternetConnectionAsync(server.Url("/missing"), offline);
        done = true;
    });
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return done; }));
    EXPECT_FALSE(offline);
}

TEST_F(NetworkFixture, OverlappingAsyncChecksEachGetTheirOwnAnswer) {
    std::optional<bool> slow, quick;
    // The lambda captures nothing, and the address is taken by value, so it lives in the coroutine
    // itself across its waits. Only out refers to the test's variables, which must outlive the
    // routine.
    auto check = [](std::string url, std::optional<bool>& out) -> Engine::Routine {
        bool online = false;
        co_await NetworkExtension::CheckInternetConnectionAsync(std::move(url), online);
        out = online;
    };
    Engine::Routines().Start(check(server.Url("/slow"), slow));  // answers 200 once released
    Engine::Routines().Start(check(server.Url("/missing"), quick));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return quick.has_value(); }));
    EXPECT_FALSE(*quick);
    // Gives the slow check several frames in which it could wrongly pick up the answer meant for
    // the quick one.
    for (int i = 0; i < 5; ++i) loop.RunFrame();
    EXPECT_FALSE(slow.has_value()) << "the slow check does not finish on the other one's answer";
    server.Release();
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return slow.has_value(); }));
    EXPECT_TRUE(*slow);
}

TEST(NetworkExtension, WithoutAWebRequestServiceEveryCheckFails) {
    NetworkExtension::SetWebRequests({});
    Engine::LogCapture capture;
    std::optional<bool> answer;
    NetworkExtension::CheckInternetConnection([&](bool ok) { answer = ok; }, "http://127.0.0.1/");
    // Without a service the callback runs inside the call, unlike in the fixture tests, where it
    // comes in a later frame. No frame loop is needed here.
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 1u);
}

namespace {

// The test changes the public fields between frames, and the component sees the new values at its
// next check.
struct FakeScreen : IScreenSource {
    glm::ivec2 size{540, 960};
    DeviceOrientation orientation = DeviceOrientation::Portrait;
    glm::ivec2 Size() const override { return size; }
    DeviceOrientation Orientation() const override { return orientation; }
};

struct SceneFixture : ::testing::Test {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::Scene* scene = world.CreateScene("Test", 0);
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame();
    }
};

}  // namespace

TEST_F(SceneFixture, DeviceChangeReportsEachChangeOnceWithinACheckDelay) {
    auto screen = std::make_shared<FakeScreen>();
    std::vector<glm::ivec2> sizes;
    std::vector<DeviceOrientation> orientations;
    // The events are static and outlive this test, so the handles are kept in order to remove the
    // callbacks, which refer to local vectors, at the end.
    Engine::EventHandle sizeHandle = DeviceChange::OnResolutionChange.Add([&](glm::ivec2 s) { sizes.push_back(s); });
    Engine::EventHandle turnHandle =
        DeviceChange::OnOrientationChange.Add([&](DeviceOrientation o) { orientations.push_back(o); });

    Engine::GameObject* object = scene->CreateGameObject("Device");
    {
        Engine::World::ConstructionScope scope(world);
        // The fake screen is in place before the first frame, so the values recorded at the start
        // are its 540 by 960 in portrait.
        object->AddComponent<DeviceChange>()->SetScreen(screen);
    }
    Frames(2);  // started, sizes recorded
    screen->size = {960, 540};
    screen->orientation = DeviceOrientation::LandscapeLeft;
    Frames(40);  // 0.66 s: one check has passed
    EXPECT_EQ(sizes, (std::vector<glm::ivec2>{{960, 540}}));
    EXPECT_EQ(orientations, (std::vector<DeviceOrientation>{DeviceOrientation::LandscapeLeft}));
    // One more second, long enough for another check to compare against the values already
    // reported.
    Frames(60);  // nothing changed: nothing more
    EXPECT_EQ(sizes.size(), 1u);

    world.Destroy(object);
    Frames(1);
    screen->size = {100, 100};
    Frames(60);
    EXPECT_EQ(sizes.size(), 1u);  // a destroyed component stops polling
    DeviceChange::OnResolutionChange.Remove(sizeHandle);
    DeviceChange::OnOrientationChange.Remove(turnHandle);
}

TEST_F(SceneFixture, KeptObjectSurvivesUnloadingItsScene) {
    Engine::GameObject* kept = scene->CreateGameObject("Kept");
    kept->AddComponent<DontDestroyOnLoad>();
    Engine::Ref<Engine::GameObject> keptRef(kept);
    // A plain object in the same scene for comparison: it shows that unloading really destroys
    // what has not been moved out.
    Engine::Ref<Engine::GameObject> other(scene->CreateGameObject("Other"));
    // The object is moved to the kept scene in Start, so without this frame it would still belong
    // to the scene being unloaded.
    Frames(1);  // Start runs
    EXPECT_EQ(kept->GetScene(), world.KeptScene());
    world.UnloadScene(scene);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(other);
}

TEST_F(SceneFixture, StopRoutineSafeStopsAGivenRoutineAndIgnoresNone) {
    int ticks = 0;
    // The routine has no end of its own, so the count can stand still only if it is stopped from
    // outside.
    Engine::RoutineHandle routine = Engine::Routines().Start([&]() -> Engine::Routine {
        for (;;) {
            ++ticks;
            co_await Engine::WaitFrame();
        }
    });
    Frames(2);
    RoutineExtensions::StopRoutineSafe(routine);
    // The helper also clears the caller's handle, so a stopped routine is not mistaken for a
    // running one.
    EXPECT_FALSE(routine);
    int stoppedAt = ticks;
    Frames(2);
    EXPECT_EQ(ticks, stoppedAt);
    Engine::RoutineHandle none;
    RoutineExtensions::StopRoutineSafe(none);  // nothing to stop
    EXPECT_EQ(Engine::Routines().Count(), 0u);
}
