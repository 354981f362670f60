/*
 * Loads and unloads small scenes through a SceneManager, then runs the program itself to validate
 * asset folders. Requests return an operation at once and finish when a frame runs, so the tests
 * issue a request, step a frame and then look at the operation, the scene list and the logged
 * events. Failures arrive as error text on the operation and leave the loaded scenes alone. The
 * validation tests start the real executable and judge it by its exit code and output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/AssetFixture.h"
#include "tests/support/RunBinary.h"

using Engine::GameObject;
using Engine::LoadSceneMode;
using Engine::Scene;
using TestSupport::AssetFixture;

namespace {

struct ScenesFixture : AssetFixture {
    // Held by pointer because it is built from the world and the assets, and the assets are ready
    // only after Open.
    std::unique_ptr<Engine::SceneManager> scenes;
    void SetUp() override {
        // The position in this list is the build index: Boot is 0, Game 1 and Broken 2. An index
        // of 7 therefore matches no scene.
        Write("scenes/build.json", R"({"scenes": [{"name": "Boot", "path": "scenes/boot.json"},
                                                  {"name": "Game", "path": "scenes/game.json"},
                                                  {"name": "Broken", "path": "scenes/broken.json"}]})");
        Write("scenes/boot.json", R"({"name": "Boot", "roots": [{"name": "BootRoot"}]})");
        Write("scenes/game.json", R"({"name": "Game", "roots": [{"name": "GameRoot"}, {"name": "Hud"}]})");
        // This is well-formed JSON, so it fails on its unknown component type and not in the
        // parser.
        Write("scenes/broken.json", R"({"name": "Broken", "roots": [{"name": "X", "components": [{"type": "Nope"}]}]})");
        Open();
        // The base fixture starts with a scene of its own, which would otherwise be counted beside
        // the loaded ones. The pointer is cleared because that scene is gone, so tests here must
        // not use it.
        world.UnloadScene(scene);  // start with nothing loaded
        scene = nullptr;
        scenes = std::make_unique<Engine::SceneManager>(world, *assets);
        // Both handlers write into one list, so the tests can check the order of loads and unloads
        // against each other.
        scenes->sceneLoaded.Add([this](Scene* s, LoadSceneMode mode) {
            events.push_back("loaded " + s->Name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        });
        scenes->sceneUnloaded.Add([this](const std::string& name, int index) {
            events.push_back("unloaded " + name + " " + std::to_string(index));
        });
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < scenes->SceneCount(); ++i) out.push_back(scenes->GetSceneAt(i)->Name());
        return out;
    }
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ScenesFixture, LoadsCompleteOnALaterFrame) {
    auto op = scenes->LoadSceneAsync(0);
    // Nothing has happened yet: the scene appears only once a frame has run.
    EXPECT_FALSE(op.IsDone());
    EXPECT_EQ(op.Progress(), 0.0f);
    EXPECT_EQ(scenes->SceneCount(), 0);
    bool completed = false;
    // Added before the frame, so the call comes from the completion itself. It writes to a local
    // variable, which must still exist by then.
    op.OnCompleted([&](const Engine::AsyncOperation& o) { completed = o.Succeeded(); });
    Frames(1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(op.Progress(), 1.0f);
    ASSERT_NE(op.GetScene(), nullptr);
    EXPECT_EQ(op.GetScene()->BuildIndex(), 0);
    EXPECT_EQ(scenes->GetActiveScene(), op.GetScene());
    EXPECT_EQ(scenes->GetSceneByName("Boot")->GetRootGameObjects()[0]->Name(), "BootRoot");
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Boot single"}));
}

TEST_F(ScenesFixture, AdditiveLoadAndUnloadTakeTheSceneObjectsWithThem) {
    scenes->LoadSceneAsync("Boot");
    Frames(1);
    auto game = scenes->LoadSceneAsync("Game", LoadSceneMode::Additive);
    Frames(1);
    ASSERT_TRUE(game.Succeeded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Boot", "Game"}));
    EXPECT_EQ(scenes->GetActiveScene()->Name(), "Boot");  // additive loads leave the active scene
    // A Ref turns false once its object is destroyed, so it can still be tested after the unload,
    // where a plain pointer could not.
    Engine::Ref<GameObject> hud = GameObject::Find("Hud");
    ASSERT_TRUE(hud);

    auto unload = scenes->UnloadSceneAsync("Game");
    EXPECT_FALSE(unload.IsDone());
    Frames(1);
    EXPECT_TRUE(unload.Succeeded());
    EXPECT_FALSE(hud);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Boot"}));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Boot single", "loaded Game additive", "unloaded Game 1"}));

    // A request that cannot succeed still returns an operation; it finishes on the next frame with
    // an error.
    auto again = scenes->UnloadSceneAsync("Game");
    Frames(1);
    EXPECT_FALSE(again.Succeeded());
    EXPECT_EQ(again.Error(), "Cannot unload scene 'Game': it is not loaded");
}

TEST_F(ScenesFixture, SingleLoadReplacesScenesButKeepsObjectsKeptAcrossLoads) {
    scenes->LoadSceneAsync("Boot");
    Frames(1);
    GameObject* keeper = scenes->GetSceneByName("Boot")->CreateGameObject("Keeper");
    // Has to come before the single load, which would destroy the keeper together with the rest of
    // Boot.
    world.DontDestroyOnLoad(keeper);
    Engine::Ref<GameObject> kept(keeper);
    Engine::Ref<GameObject> bootRoot = GameObject::Find("BootRoot");

    scenes->LoadSceneAsync(1, LoadSceneMode::Single);
    Frames(1);
    // The kept object's home is not listed as a loaded scene; only Game is.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Game"}));
    EXPECT_FALSE(bootRoot);
    EXPECT_TRUE(kept);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    // The old scene is reported as unloaded before the new one is reported as loaded.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Boot single", "unloaded Boot 0", "loaded Game single"}));
}

TEST_F(ScenesFixture, FailedLoadsReportAndLeaveTheLoadedScenesAlone) {
    scenes->LoadSceneAsync("Boot");
    Frames(1);
    // Started after Boot has loaded, so the count of three at the end covers only the failed
    // requests.
    Engine::LogCapture capture;
    auto unknown = scenes->LoadSceneAsync("Nowhere");
    auto badIndex = scenes->LoadSceneAsync(7);
    // All three requests wait for the same frame, and each must end with its own error without
    // holding up the others.
    auto broken = scenes->LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(unknown.Error(), "Cannot load scene 'Nowhere': it is not in the build list");
    EXPECT_EQ(badIndex.Error(), "Cannot load scene 7: no such build index");
    EXPECT_NE(broken.Error().find("scenes/broken.json: object 'X': unknown component type 'Nope'"), std::string::npos)
        << broken.Error();
    // A failed operation counts as done too, so IsDone alone does not mean success.
    EXPECT_TRUE(broken.IsDone());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Boot"}));
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Error).size(), 3u);
}

TEST_F(ScenesFixture, InstallationStepRunsOnTheRootsBeforeAnyInjection) {
    std::vector<std::string> roots;
    Engine::SceneLoadOptions options;
    // Runs during the frame below and not when it is assigned, so the list it captures by
    // reference must live until then. It receives the roots in the order the scene file lists
    // them.
    options.installation = [&](const std::vector<GameObject*>& built) {
        for (GameObject* g : built) roots.push_back(g->Name());
    };
    auto op = scenes->LoadSceneAsync("Game", LoadSceneMode::Single, options);
    Frames(1);
    EXPECT_TRUE(op.Succeeded());
    EXPECT_EQ(roots, (std::vector<std::string>{"GameRoot", "Hud"}));
}

// The shipped assets validate; a broken copy fails with the file and field named.
TEST(AssetValidation, ShippedAssetsPassAndABrokenCopyFailsNamingTheProblem) {
    auto shipped = TestSupport::SourceDir() / "assets";
    auto ok = TestSupport::RunRagflip({"--validate-assets", "--assets", shipped.string()});
    EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
    // The colon and space before the 0 keep a count such as "10 problems" from matching.
    EXPECT_NE(ok.out.find(": 0 problems"), std::string::npos) << ok.out;

    TestSupport::TempDir dir;
    auto copy = dir.Path() / "assets";
    // The damage is done to a copy in a temporary folder, so the shipped files stay as they are.
    std::filesystem::copy(shipped, copy, std::filesystem::copy_options::recursive);
    // Plant a wrong field type and a malformed file.
    {
        std::ifstream in(copy / "templates/demo_level.json");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        auto at = text.find("\"position\": [0, 1, 0]");
        // If the shipped template no longer holds this exact text, the test stops here instead of
        // validating a copy that was never damaged.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string("\"position\": [0, 1, 0]").size(), "\"position\": \"up\"");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the program starts.
        std::ofstream(copy / "templates/demo_level.json") << text;
    }
    std::ofstream(copy / "scenes/boot.json") << "{\"name\": \"Boot\", ";
    // The first run names its folder with --assets; this one uses the environment variable, so
    // both ways are exercised.
    auto bad = TestSupport::RunRagflip({"--validate-assets"}, {"RAGFLIP_ASSETS=" + copy.string()});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.out.find("error: templates/demo_level.json: object 'DemoLevel/StartPoint', field 'position': "
                           "expected a list of 3 numbers, got a string"),
              std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("error: Cannot load asset 'Boot' (scenes/boot.json): malformed JSON"), std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("2 problems"), std::string::npos) << bad.out;
}

// The program knows every component type its libraries declare, without
// calling anything first: each one below is found (its field is checked).
TEST(AssetValidation, TheProgramKnowsTheTypesEveryLibraryDeclares) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "scenes");
    // With no scenes listed, the template is the only content to be checked.
    std::ofstream(dir.Path() / "scenes/build.json") << R"({"scenes": []})";
    std::ofstream(dir.Path() / "catalogue.json") << R"({"assets": [{"id": "0123456789abcdef0123456789abcdef",
        "address": "All", "kind": "template", "path": "all.json"}]})";
    const char* types[] = {"Rigidbody", "ConfigurableJoint", "Camera", "ParticleSystem", "AudioSource",
                           "Image", "Animator", "UIScreenSafeArea", "Movra.Modules.Core.Loading.CoreLoader"};
    nlohmann::json components = nlohmann::json::array();
    // The field name is one that no type has. The "unknown field" message can be given only after
    // the type was found, so it serves as proof that the type is known.
    for (const char* type : types) components.push_back({{"type", type}, {"fields", {{"nope", 1}}}});
    // A second Rigidbody with a real field out of range shows that the declared limits are known
    // to the program as well.
    components.push_back({{"type", "Rigidbody"}, {"fields", {{"mass", 0}}}});
    std::ofstream(dir.Path() / "all.json") << nlohmann::json{{"name", "All"}, {"components", components}}.dump();

    auto run = TestSupport::RunRagflip({"--validate-assets", "--assets", dir.Path().string()});
    // Expects exactly 1, so a crash with some other exit code does not pass for found problems.
    EXPECT_EQ(run.exitCode, 1);
    // All types sit on one object in one run, so validation has to go on after the first problem
    // for every message to appear.
    for (const char* type : types)
        EXPECT_NE(run.out.find(fmt::format("component '{}', field 'nope': unknown field for {}", type, type)),
                  std::string::npos)
            << type << "\n" << run.out;
    EXPECT_NE(run.out.find("component 'Rigidbody', field 'mass': must be > 0, got 0"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("unknown component type"), std::string::npos) << run.out;
}
