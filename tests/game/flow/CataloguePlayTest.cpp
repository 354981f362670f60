/*
 * Plays the shipped level catalogue through CataloguePlay with a real loader but no hero, the test
 * itself reporting each result to the hub. It follows one run through a fail, a restart, a win and
 * a stop. Results are answered on a later frame, not inside the call, so the loop is run after
 * each one before the outcome is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "game/flow/CataloguePlay.h"
#include "game/flow/CustomStates.h"
#include "game/level/CustomLevelView.h"
#include "tests/support/TempDir.h"

namespace {

using Movra::GameCore::Gameplay::LevelLoader;
using Movra::GameCore::Gameplay::StateManagerProxy;

// The shipped catalogue behind a real level loader and result hub; no hero.
struct CatalogueFixture : ::testing::Test {
    // The loop comes first because world and assets are built on it; members die in reverse order,
    // so it also outlives them.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    Engine::PhysicsWorld physics{world};
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
    Engine::DI::Container container{"GameCore"};
    std::shared_ptr<StateManagerProxy> hub = std::make_shared<StateManagerProxy>();
    LevelLoader* loader = nullptr;
    std::unique_ptr<Game::Flow::CataloguePlay> play;
    int started = 0;
    // Catalogue indices as Completed reports them, counted from zero.
    std::vector<int> completed;
    Engine::Connection onStarted, onCompleted;

    void SetUp() override {
        Game::Flow::RegisterFlowStates();
        world.CreateScene("Test", 0);
        std::string error;
        auto config = assets.LoadNow<Movra::GameCore::Main::GameCoreConfig>(
            {Engine::AssetKey::By::Address, "GameCoreConfig"}, error);
        ASSERT_NE(config, nullptr) << error;
        container.Bind<Movra::GameCore::Main::GameCoreConfig>().FromInstance(config);
        // The same hub object that the tests call, so a result reported there reaches whoever
        // resolves ILevelResult from the container.
        container.Bind<Movra::GameCore::Gameplay::ILevelResult>().FromInstance(hub);
        auto* object = Engine::GameObject::Create("Loader");
        loader = object->AddComponent<LevelLoader>();
        container.Bind<LevelLoader>().FromInstance(*loader);
        container.Build(&loop);
        // Injected after Build, when the container can resolve what the loader asks for; play is
        // made last for the same reason.
        loader->Inject(container);
        play = std::make_unique<Game::Flow::CataloguePlay>(loop, container);
        onStarted = play->Started.Add([this] { ++started; });
        onCompleted = play->Completed.Add([this](int index) { completed.push_back(index); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame();
    }
    // The level object on show, or null while there is none.
    Engine::GameObject* Shown() const { return play->View() ? play->View()->GetGameObject() : nullptr; }
};

TEST_F(CatalogueFixture, PlaysFromTheEntryAskedForAndAnswersEachResult) {
    EXPECT_EQ(play->AuthoredCount(), 5);
    // Indices start at zero, so entry 1 is Level2.
    play->Play(1);
    Frames(2);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(play->LevelId(), "Level2");
    EXPECT_EQ(started, 1);

    // A fail: the same level object revives and starts again, on the next frame.
    Engine::Ref<Engine::GameObject> first(Shown());
    hub->OnLevelFail();
    // Still 1: the fail has been reported, but the new start waits for the next frame.
    EXPECT_EQ(started, 1);
    Frames(1);
    EXPECT_EQ(started, 2);
    // A fail keeps the level object, whereas the restart below replaces it; the ref to the first
    // object tells the two apart.
    EXPECT_EQ(Shown(), first.Get());

    // A restart: the level is shown anew.
    hub->OnLevelRestart();
    Frames(2);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(first.Get(), nullptr);  // the old one is gone
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(play->LevelId(), "Level2");

    // A win: the next entry.
    hub->OnLevelComplete();
    Frames(2);
    // The index of the level just won, not of the one that follows, which is 2.
    EXPECT_EQ(completed, (std::vector<int>{1}));
    EXPECT_EQ(play->Index(), 2);
    EXPECT_EQ(play->LevelId(), "Level3");
    EXPECT_EQ(started, 4);

    // Stopped: results change nothing more.
    play->Stop();
    // The same two calls had an effect above, so the unchanged level and count show that Stop has
    // cut the link to the hub.
    hub->OnLevelComplete();
    hub->OnLevelFail();
    Frames(2);
    EXPECT_EQ(play->LevelId(), "Level3");
    EXPECT_EQ(started, 4);
}

}  // namespace
