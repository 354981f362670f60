/*
 * Drives the level loader against small asset files written to a temporary directory. A level id
 * is looked up in a table of asset keys, the request completes on a later frame, and the waiting
 * callbacks then receive the result; an id that is already loaded is answered at once. Reference
 * counts, the counters in the test level and the children under the level root show who holds what
 * at each step. The closing tests let the state machine use the loader, and load the first level
 * of the game's own catalogue.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/gamecore/Levels/RepeatLevelsConfig.h"
#include "framework/gamecore/LevelsConfigAddressable.h"
#include "tests/framework/gamecore/GameCoreFixture.h"

using namespace Movra::GameCore;
using Gameplay::LevelInfo;
using Gameplay::LevelLoader;
using Gameplay::LevelResourceLoader;
using State = LevelResourceLoader::State;

namespace {

// A level root that counts its loader calls.
struct CountingLevel : LevelInfo {
    // Static because the loader builds the levels itself, and the counts must outlive each of
    // them. They also outlive a test, so SetUp has to reset them.
    static inline int initialized = 0, deinitialized = 0;
    std::string TypeName() const override { return "Test.CountingLevel"; }
    // Both overrides pass the call on to the base, so counting does not change how the level takes
    // its configuration or gives it up.
    void Initialize(std::shared_ptr<Gameplay::LevelConfig> config) override {
        ++initialized;
        LevelInfo::Initialize(std::move(config));
    }
    void DeInitialize() override {
        ++deinitialized;
        LevelInfo::DeInitialize();
    }
};
// The name must match the "type" in the level files written by SetUp, as that text is how a
// template refers to this class.
RAGFLIP_COMPONENT(CountingLevel, "Test.CountingLevel");

// The default of 1 differs from the 3 in the settings file, so a test can tell whether the field
// was really read.
struct LevelSettings : Gameplay::LevelConfig {
    int speed = 1;
};
RAGFLIP_CONFIG(LevelSettings, "Test.LevelSettings").Field("speed", &LevelSettings::speed);

// The same ids go into catalogue.json and into the level table. The two must agree, or the table
// points at nothing.
constexpr const char* kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
constexpr const char* kSettings = "cccccccccccccccccccccccccccccccc";
constexpr const char* kBroken = "dddddddddddddddddddddddddddddddd";

struct Loading : TestSupport::GameCoreFixture {
    std::unique_ptr<Engine::Assets> assets;
    // This pointer and the two below are borrowed: the engine's world owns the objects, and
    // TearDown destroys the parent object that carries them.
    LevelLoader* loader = nullptr;
    Engine::GameObject* levelRoot = nullptr;
    LevelInfo* fixed = nullptr;

    void SetUp() override {
        GameCoreFixture::SetUp();
        CountingLevel::initialized = CountingLevel::deinitialized = 0;
        Write("levels/a.json", R"({"name": "A", "components": [{"type": "Test.CountingLevel"}], "children": [{"name": "Start"}]})");
        Write("levels/b.json", R"({"name": "B", "components": [{"type": "Test.CountingLevel"}]})");
        Write("levels/settings.json", R"({"config": "Test.LevelSettings", "fields": {"speed": 3}})");
        // Cut off on purpose. The catalogue lists this file, so the id is found and the failure
        // comes from reading the content.
        Write("levels/broken.json", R"({"name": "Broken", )");
        Write("catalogue.json", std::string(R"({"assets": [
            {"id": ")") + kA + R"(", "address": "A", "kind": "template", "path": "levels/a.json"},
            {"id": ")" + kB + R"(", "address": "B", "kind": "template", "path": "levels/b.json"},
            {"id": ")" + kSettings + R"(", "address": "Settings", "kind": "config", "path": "levels/settings.json"},
            {"id": ")" + kBroken + R"(", "address": "Broken", "kind": "template", "path": "levels/broken.json"}]})");
        // Created only after the files are written, since it works from that directory.
        assets = std::make_unique<Engine::Assets>(dir.Path(), &loop);

        auto table = std::make_shared<Gameplay::LevelsConfigAddressable>();
        for (const char* id : {kA, kB, kSettings, kBroken}) table->Levels.push_back({{Engine::AssetKey::By::Id, id}});
        // The ids and the keys above are matched by position: LevelA goes with kA, LevelB with kB.
        // There are five ids and four keys, so LevelWithoutAsset, at position 4, has no asset.
        table->LevelInfos = {{"LevelA"}, {"LevelB"}, {"LevelSettings"}, {"LevelBroken"}, {"LevelWithoutAsset"}};
        config->m_levelsConfigAddressable = table;
        levels->Levels = {Entry("first", {"LevelA"}), Entry("second", {"LevelB"})};
        BuildCore();

        auto* object = Engine::GameObject::Create("GameCore");
        levelRoot = Engine::GameObject::Create("LevelRoot", object);
        // Starts inactive, so a test can see that showing a level switches the root on.
        levelRoot->SetActive(false);
        auto* fixedObject = Engine::GameObject::Create("FixedLevel", object);
        fixedObject->SetActive(false);
        // Placed beside the level root and not under it, so the fixed level is never counted as a
        // built one.
        fixed = fixedObject->AddComponent<CountingLevel>();
        loader = object->AddComponent<LevelLoader>();
        loader->m_levelRoot = levelRoot;
        loader->m_levelObject = fixed;
        loader->Inject(*core);
    }
    void TearDown() override {
        // Destroyed at once and before the base teardown. An ordinary destroy would wait for
        // another frame, and none follows here.
        Engine::World::Current()->DestroyImmediate(loader->GetGameObject());
        GameCoreFixture::TearDown();
    }
    int References(const char* id) const { return assets->ReferenceCount({Engine::AssetKey::By::Id, id}); }
    size_t LevelsUnderRoot() const {
        // A destroyed child stays in the list until the frame that removes it, so children already
        // marked are left out. Without that, a rebuilt level would count as two.
        size_t alive = 0;
        for (const auto& child : levelRoot->Children())
            if (!child->IsDestroyRequested()) ++alive;
        return alive;
    }
};

}  // namespace

TEST_F(Loading, LoadsShareOneRequestAndALoadedIdAnswersAtOnce) {
    std::vector<std::string> calls;
    loader->Load("LevelA", [&](LevelResourceLoader* l) { calls.push_back("first " + l->Id()); });
    // No frame has run since the first call, so this one finds LevelA still loading and joins its
    // waiting callbacks.
    loader->Load("LevelA", [&](LevelResourceLoader*) { calls.push_back("second"); });
    auto resource = loader->GetLevelResourceLoader("LevelA");
    EXPECT_EQ(resource->CurState().Value(), State::Loading);
    EXPECT_EQ(References(kA), 1);  // one asset request
    EXPECT_TRUE(calls.empty());
    Frames(1);
    // The callbacks run in the order of the Load calls, and only when a frame completes the
    // request.
    EXPECT_EQ(calls, (std::vector<std::string>{"first LevelA", "second"}));
    EXPECT_TRUE(resource->IsLoaded().Value());
    ASSERT_NE(resource->Asset(), nullptr);

    loader->Load("LevelA", [&](LevelResourceLoader*) { calls.push_back("third"); });
    EXPECT_EQ(calls.back(), "third");  // before Load returned
    EXPECT_EQ(References(kA), 1);
    EXPECT_EQ(calls.size(), 3u);  // the earlier callbacks ran once
}

TEST_F(Loading, ShowReshowAndShowingAnotherLevel) {
    std::vector<LevelInfo*> shown;
    auto record = [&](LevelInfo* level) { shown.push_back(level); };
    // The last argument asks for a rebuild. With false, a level that is already on screen is
    // simply handed back.
    loader->Show("LevelA", record, false);
    Frames(1);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(shown[0], nullptr);
    // A level built from a template becomes a child of the level root.
    EXPECT_EQ(shown[0]->GetGameObject()->Parent(), levelRoot);
    EXPECT_TRUE(levelRoot->ActiveSelf());
    EXPECT_TRUE(loader->IsLevelShowed());
    EXPECT_TRUE(loader->IsLevel("LevelA"));
    EXPECT_EQ(loader->CurrentLevel(), shown[0]);
    EXPECT_EQ(CountingLevel::initialized, 1);
    auto asset = loader->GetActiveLevelResourceLoader()->Asset();

    loader->Show("LevelA", record, false);  // already on screen: no rebuild
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(CountingLevel::initialized, 1);

    loader->Show("LevelA", record, true);  // rebuilt from the loaded asset
    // Checked without running a frame: the asset is already loaded, so the rebuild finishes inside
    // the call.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[2], shown[0]);
    // The old level was deinitialised once and a second one initialised, while the asset and its
    // single reference stayed as they were.
    EXPECT_EQ(CountingLevel::deinitialized, 1);
    EXPECT_EQ(CountingLevel::initialized, 2);
    EXPECT_EQ(LevelsUnderRoot(), 1u);
    EXPECT_EQ(loader->GetActiveLevelResourceLoader()->Asset(), asset);
    EXPECT_EQ(References(kA), 1);

    // Keeps the resource alive after the loader drops it from its map, so its final state can
    // still be read.
    auto previous = loader->GetLevelResourceLoader("LevelA");
    loader->Show("LevelB", record, false);
    Frames(1);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(loader->IsLevel("LevelB"));
    EXPECT_EQ(loader->Loaders().count("LevelA"), 0u);  // unloaded and removed first
    EXPECT_EQ(previous->CurState().Value(), State::None);
    EXPECT_EQ(previous->Asset(), nullptr);
    EXPECT_EQ(References(kA), 0);
    EXPECT_EQ(LevelsUnderRoot(), 1u);
    EXPECT_EQ(shown[3]->GetGameObject()->Name(), "B");

    EXPECT_TRUE(loader->TryHideCurrentLevel());
    EXPECT_FALSE(levelRoot->ActiveSelf());
    EXPECT_EQ(LevelsUnderRoot(), 0u);
    EXPECT_TRUE(loader->IsLevel("LevelB"));  // the id stays
    // Nothing is on screen any more, so a second hide has no work and says so.
    EXPECT_FALSE(loader->TryHideCurrentLevel());
    Frames(1);
    EXPECT_EQ(loader->CurrentLevel(), nullptr);  // destroyed: the handle reads null
}

TEST_F(Loading, TheFixedLevelObjectTakesConfigurationLevelsAndIsNotDeinitialised) {
    LevelInfo* shown = nullptr;
    // This id names a configuration, which holds no object to build. The loader therefore
    // activates the fixed level and gives it the settings.
    loader->Show("LevelSettings", [&](LevelInfo* level) { shown = level; }, false);
    Frames(1);
    ASSERT_EQ(shown, fixed);
    EXPECT_TRUE(fixed->GetGameObject()->ActiveSelf());
    auto settings = std::dynamic_pointer_cast<LevelSettings>(fixed->BaseLevelConfig());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->speed, 3);
    EXPECT_TRUE(loader->TryHideCurrentLevel());
    EXPECT_FALSE(fixed->GetGameObject()->ActiveSelf());
    // Unlike a level built from a template, the fixed one is only switched off: it is not
    // deinitialised and keeps its configuration.
    EXPECT_EQ(CountingLevel::deinitialized, 0);
    EXPECT_NE(fixed->BaseLevelConfig(), nullptr);
}

TEST_F(Loading, AnUnloadDuringALoadLeavesTheStateNone) {
    std::vector<bool> loadedWhenCalled;
    // Stores what the state says when the callback runs, since it may have changed between the
    // request and the answer.
    loader->Load("LevelA", [&](LevelResourceLoader* l) { loadedWhenCalled.push_back(l->IsLoaded().Value()); });
    auto resource = loader->GetLevelResourceLoader("LevelA");
    LevelResourceLoader* unloaded = nullptr;
    loader->TryUnload("LevelA", [&](LevelResourceLoader* l) { unloaded = l; });
    EXPECT_EQ(unloaded, resource.get());  // at once: the unload does not wait
    EXPECT_EQ(resource->CurState().Value(), State::None);
    EXPECT_EQ(loader->Loaders().count("LevelA"), 0u);
    Frames(1);
    EXPECT_EQ(loadedWhenCalled, (std::vector<bool>{false}));  // the waiting callback still ran
    // The finished load still delivers the asset to this resource but does not set the state back
    // to loaded. The state, not Asset(), tells whether the level counts as loaded.
    EXPECT_NE(resource->Asset(), nullptr);
    EXPECT_EQ(resource->CurState().Value(), State::None);
    EXPECT_EQ(References(kA), 0);

    bool called = false;
    // An id without a loader is answered at once with null, so a caller can wait for the callback
    // in every case.
    loader->TryUnload("NeverLoaded", [&](LevelResourceLoader* l) {
        called = true;
        EXPECT_EQ(l, nullptr);
    });
    EXPECT_TRUE(called);
}

TEST_F(Loading, MissingIdsAndBrokenAssetsFailTheWaitingCallbacks) {
    // Three ways to fail: an id without a key, an id the table does not have, and an asset whose
    // file cannot be parsed.
    for (const char* id : {"LevelWithoutAsset", "NotInTheTable", "LevelBroken"}) {
        SCOPED_TRACE(id);
        Engine::LogCapture log;
        std::vector<std::string> calls;
        loader->Load(id, [&](LevelResourceLoader* l) { calls.push_back(l->Failed() ? "failed" : "loaded"); });
        // Starts as a real level, so that null afterwards proves the callback was called and
        // passed null.
        LevelInfo* shown = fixed;
        loader->Show(id, [&](LevelInfo* level) { shown = level; }, false);
        Frames(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"failed"}));
        EXPECT_EQ(shown, nullptr);
        EXPECT_FALSE(loader->IsLevelShowed());
        auto resource = loader->GetLevelResourceLoader(id);
        // A failed load ends in the same state as an unloaded one; only Failed() tells them apart.
        EXPECT_EQ(resource->CurState().Value(), State::None);
        // Looks through all the errors, because other messages may be logged next to the one that
        // names the level.
        bool named = false;
        for (const auto& message : log.Messages(Engine::LogLevel::Error))
            named = named || message.find(std::string("Level '") + id + "' cannot be loaded") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

TEST_F(Loading, TheLoadingStateWaitsForItsLevelThenOpensTheMenu) {
    // Bound before the machine is created, so that the loading state can find the loader when it
    // starts.
    core->Bind<LevelLoader>().FromInstance(*loader);
    Engine::Animator* machine = CreateStateMachine();
    Frames(1);
    EXPECT_EQ(StateName(*machine), "loading");
    // LevelA is the first sub-level of the first entry, so it is the level to play for a new user.
    EXPECT_EQ(loader->GetLevelResourceLoader("LevelA")->CurState().Value(), State::Loading);
    EXPECT_TRUE(module->NeedWaitLoadingScreen());
    Frames(3);
    EXPECT_EQ(StateName(*machine), "menu");
    EXPECT_TRUE(loader->GetLevelResourceLoader("LevelA")->IsLoaded().Value());
    EXPECT_FALSE(module->NeedWaitLoadingScreen());
    EXPECT_FALSE(loader->IsLevelShowed());  // loading only preloads
}

TEST_F(Loading, AFailedFirstLevelStillOpensTheMenu) {
    // Replaced after SetUp has built the core and still respected, because the list is read only
    // when the loading state asks for a level.
    levels->Levels = {Entry("first", {"LevelWithoutAsset"})};
    core->Bind<LevelLoader>().FromInstance(*loader);
    Engine::LogCapture log;
    Engine::Animator* machine = CreateStateMachine();
    Frames(4);
    // The failure is logged, but it counts as the end of the wait, so the player is not held on
    // the loading screen.
    EXPECT_EQ(StateName(*machine), "menu");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "Level 'LevelWithoutAsset' cannot be loaded: the level asset table has no asset for it"));
}

TEST(GameAssets, TheCatalogueFirstLevelLoadsAsALevelTemplate) {
    Game::Flow::RegisterFlowStates();
    // This test sets up its own loop, world and assets without the fixture, because it reads the
    // game's real asset directory.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::World world{loop};
    world.CreateScene("Test", 0);
    Engine::Assets assets(TestSupport::SourceDir() / "assets", &loop);
    std::string error;
    auto config = assets.LoadNow<Main::GameCoreConfig>({Engine::AssetKey::By::Address, "GameCoreConfig"}, error);
    ASSERT_NE(config, nullptr) << error;
    ASSERT_NE(config->LevelsConfig(), nullptr);
    EXPECT_TRUE(config->ShowLevelOnMenu);
    EXPECT_NE(std::dynamic_pointer_cast<Levels::RepeatRandomUniqueLevelsConfig>(config->LevelsConfig()->m_repeatLevelsConfig),
              nullptr);
    // at() throws on an empty list, so a catalogue without levels fails here clearly.
    const std::string first = config->LevelsConfig()->Levels.at(0).SubLevels.at(0);

    Engine::DI::Container container("GameCore");
    // The configuration is the one thing bound here; the loader needs nothing else from the
    // container to show a level.
    container.Bind<Main::GameCoreConfig>().FromInstance(config);
    container.Build(&loop);
    auto* object = Engine::GameObject::Create("Loader");
    // No level root or fixed level is assigned, so this also shows that a template level can be
    // shown without them.
    auto* loader = object->AddComponent<LevelLoader>();
    loader->Inject(container);
    LevelInfo* shown = nullptr;
    loader->Show(first, [&](LevelInfo* level) { shown = level; }, false);
    for (int i = 0; i < 3; ++i) loop.RunFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetGameObject()->Name(), first);
    // The course's first platform, built from the platform piece, and its start and finish points.
    Engine::GameObject* platform = shown->GetGameObject()->FindChild("Platform0");
    ASSERT_NE(platform, nullptr);
    // The collider and the renderer are looked for among the children too, since the platform is
    // built from a nested piece.
    EXPECT_NE(platform->GetComponentInChildren<Engine::BoxCollider>(), nullptr);
    EXPECT_NE(platform->GetComponentInChildren<Engine::MeshRenderer>(), nullptr);
    EXPECT_NE(shown->GetGameObject()->FindChild("Start/Point"), nullptr);
    EXPECT_NE(shown->GetGameObject()->FindChild("Finish/Point"), nullptr);
}
