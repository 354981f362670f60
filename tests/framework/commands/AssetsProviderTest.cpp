/*
 * Runs an AssetsProvider against a temporary folder of small files and steps its loads by hand
 * with a simulated clock. The fixture writes the files and a catalogue, then builds the asset
 * system on that folder. Tests of the preload subscribe before starting it, because the finish is
 * reported through an event. The last test runs without the fixture and without an asset system.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "framework/commands/AssetsProvider.h"
#include "tests/support/TempDir.h"

using namespace Movra::Core::Commands;

namespace {

// Must match the id of the hello.txt entry in the catalogue below, which repeats it as raw text.
constexpr const char* kHelloId = "0123456789abcdef0123456789abcdef";

// An assets folder with two preloadable texts (one whose file is missing), a
// labelled configuration (a kind that is not preloaded) and an unlabelled text.
struct AssetsFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the asset system goes before the loop it points
    // to, and the folder goes last.
    TestSupport::TempDir dir;
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::unique_ptr<Engine::Assets> assets;

    void SetUp() override {
        Write("hello.txt", "hello");
        Write("other.txt", "other");
        Write("catalogue.json", R"({"assets": [
          {"id": "0123456789abcdef0123456789abcdef", "address": "Hello", "kind": "text", "path": "hello.txt", "labels": ["Preload"]},
          {"id": "11111111111111111111111111111111", "address": "Gone", "kind": "text", "path": "gone.txt", "labels": ["Preload"]},
          {"id": "22222222222222222222222222222222", "address": "Settings", "kind": "config", "path": "settings.json", "labels": ["Preload"]},
          {"id": "33333333333333333333333333333333", "address": "Other", "kind": "text", "path": "other.txt"}
        ]})");
        assets = std::make_unique<Engine::Assets>(dir.Path(), &loop);
    }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the method returns.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame();
    }
};

}  // namespace

TEST_F(AssetsFixture, PreloadWaitsForEveryStartedLoadFailuresIncluded) {
    AssetsProvider provider(assets.get());
    int completed = 0;
    provider.PreloadCompleted.Add([&] { ++completed; });
    Engine::LogCapture capture;
    provider.PreloadAssets();
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(provider.IsPreloading());
    Frames(5);
    // Two loads were started and the one for gone.txt cannot succeed, yet the event is raised
    // once, after both have ended.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(provider.IsPreloading());
    // The text was preloaded and stays cached; the configuration kind was skipped.
    EXPECT_TRUE(assets->IsCached(Engine::AssetKey{Engine::AssetKey::By::Id, kHelloId}));
    EXPECT_FALSE(assets->IsCached(Engine::AssetKey{Engine::AssetKey::By::Address, "Settings"}));
    EXPECT_FALSE(assets->IsCached(Engine::AssetKey{Engine::AssetKey::By::Address, "Other"}));
}

TEST_F(AssetsFixture, AProviderGoneBeforeItsPreloadFinishesIsNotCalledBack) {
    // The program shutting down mid-boot: one provider is gone while its
    // loads wait, then the asset system completes every waiting load.
    AssetsProvider survivor(assets.get());
    int completed = 0;
    survivor.PreloadCompleted.Add([&] { ++completed; });
    auto gone = std::make_unique<AssetsProvider>(assets.get());
    gone->PreloadAssets();
    survivor.PreloadAssets();
    gone.reset();
    Engine::LogCapture capture;
    // No frame has run, so destroying the asset system is what ends the waiting loads; the
    // survivor is told from inside this call.
    assets.reset();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(survivor.IsPreloading());
}

TEST_F(AssetsFixture, LoadsByIdAndByNameAndFailsBadIdsOnALaterFrame) {
    AssetsProvider provider(assets.get());
    auto byId = provider.LoadByGuid<Engine::TextAsset>(kHelloId);
    auto byName = provider.LoadByName<Engine::TextAsset>("Other");
    Engine::LogCapture capture;
    auto badId = provider.LoadByGuid<Engine::TextAsset>("not-an-id");
    EXPECT_FALSE(badId.IsDone());
    Frames(3);
    ASSERT_TRUE(byId.Succeeded()) << byId.Error();
    EXPECT_EQ(byId.Result()->text, "hello");
    ASSERT_TRUE(byName.Succeeded()) << byName.Error();
    EXPECT_EQ(byName.Result()->text, "other");
    EXPECT_TRUE(badId.IsDone());
    EXPECT_FALSE(badId.Succeeded());
    EXPECT_FALSE(badId.Error().empty());
}

TEST(AssetsProvider, NothingLabelledOrNoFolderCompletesAtOnce) {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    // The provider below is given no asset system, so the test needs none to be current when it
    // starts.
    ASSERT_EQ(Engine::Assets::Current(), nullptr);
    AssetsProvider provider;
    int completed = 0;
    provider.PreloadCompleted.Add([&] { ++completed; });
    Engine::LogCapture capture;
    provider.PreloadAssets();
    // With nothing to wait for, the event is raised inside PreloadAssets, so a subscriber added
    // after the call would miss it.
    EXPECT_EQ(completed, 1);
    auto handle = provider.LoadByName<Engine::TextAsset>("Anything");
    loop.RunFrame();
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FALSE(handle.Succeeded());
}
