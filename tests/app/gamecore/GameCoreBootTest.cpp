/*
 * Boots the whole application in process, lets it run for three seconds, then asks its container
 * what the game module made of the levels and the remote settings. The GameCoreBoot constructor
 * does the full run, so the tests look at a program that has stopped but is not yet destroyed.
 * What only the moment of boot can show is noted by a handler during the run. A test must assert
 * that Module() is not null before it uses the other helpers, which dereference it unchecked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/platform/AudioClipAsset.h"
#include "engine/platform/SettingsStore.h"
#include "framework/analytics/RemoteConfigValues.h"
#include "framework/boot/CoreLoader.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreModule.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/LevelsConfig.h"
#include "framework/gamecore/StateManagerProxy.h"
#include "framework/modules/ModulesController.h"
#include "tests/support/TempDir.h"

namespace {

using Movra::GameCore::Gameplay::StateManagerProxy;
using Movra::GameCore::Main::GameCoreModule;

// One headless run of the program in process, with an optional remote_config.json.
struct GameCoreBoot {
    // Members are destroyed in reverse order: the application first, then the log capture, and the
    // folder last, after the program that uses its files.
    TestSupport::TempDir dir;
    Engine::LogCapture log;
    std::unique_ptr<App::Application> app;
    std::string stateAtBoot;  // the game state when the boot completed
    // Starts as true so that a boot that never completes, or has no game module, fails the check
    // for false.
    bool waitingAtBoot = true;

    explicit GameCoreBoot(const std::string& remoteConfig = {}) {
        std::filesystem::create_directories(dir.Path() / "data");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the application is built. An empty argument writes no file.
        if (!remoteConfig.empty()) std::ofstream(dir.Path() / "data" / "remote_config.json") << remoteConfig;
        Engine::Platform::RegisterAudioAssets();  // as main() does: the boot preloads the sounds
        App::AppOptions options;
        options.headless = true;
        options.seconds = 3.0;
        options.dataDir = (dir.Path() / "data").string();
        options.assetsDir = (TestSupport::SourceDir() / "assets").string();
        app = std::make_unique<App::Application>(options);
        auto handle = Movra::Modules::Core::Loading::CoreLoader::OnBootCompleted().Add([this] {
            if (GameCoreModule* module = Module()) {
                waitingAtBoot = module->NeedWaitLoadingScreen();
                if (auto* state = Proxy()->CurrentState()) stateAtBoot = StateManagerProxy::StateName(*state);
            }
        });
        EXPECT_EQ(app->Run(), 0);
        // The event is reached through a static function and the handler holds this object's
        // address, so it must not stay subscribed after the run.
        Movra::Modules::Core::Loading::CoreLoader::OnBootCompleted().Remove(handle);
    }

    GameCoreModule* Module() const {
        auto controller = app->AppContainer()->TryResolve<Movra::Modules::ModulesController>();
        if (!controller) return nullptr;
        auto modules = controller->Container().GetModulesRealisation<GameCoreModule>();
        return modules.empty() ? nullptr : modules.front();
    }
    std::shared_ptr<StateManagerProxy> Proxy() const {
        return Module()->InjectionContainer()->Resolve<StateManagerProxy>();
    }
    Movra::GameCore::Gameplay::LevelLoader* Loader() const {
        return Module()->InjectionContainer()->Resolve<Movra::GameCore::Gameplay::LevelLoader>().get();
    }
    // An id without a loader counts as not loaded, so a false answer also covers a level that was
    // never asked for.
    bool LevelLoaded(const std::string& id) const {
        auto it = Loader()->Loaders().find(id);
        return it != Loader()->Loaders().end() && it->second->IsLoaded().Value();
    }
};

}  // namespace

TEST(GameCoreBoot, TheBootEndsInTheMenuAfterTheFirstLevelLoaded) {
    GameCoreBoot run;
    ASSERT_NE(run.Module(), nullptr);
    EXPECT_EQ(run.stateAtBoot, "CustomMenuState");  // the loading screen waited for the loading state
    EXPECT_FALSE(run.waitingAtBoot);
    EXPECT_EQ(StateManagerProxy::StateName(*run.Proxy()->CurrentState()), "CustomMenuState");
    EXPECT_TRUE(run.LevelLoaded("Level1"));  // the first catalogue entry's first sub-level
    EXPECT_EQ(run.Module()->ReportFigures(), (nlohmann::json{{"state", "CustomMenuState"}, {"level_id", "Level1"}}));
    EXPECT_EQ(run.log.Count(Engine::LogLevel::Error), 0u);
}

TEST(GameCoreBoot, TheCatalogueRemembersRepeatDrawsInTheSettingsStore) {
    GameCoreBoot run;
    ASSERT_NE(run.Module(), nullptr);
    auto config = run.Module()->InjectionContainer()->Resolve<Movra::GameCore::Main::GameCoreConfig>();
    auto store = run.app->AppContainer()->Resolve<Engine::Platform::ISettingsStore>();
    Engine::LogCapture log;
    const auto entry = config->LevelsConfig()->GetLevelConfig(10);  // past the three authored levels
    EXPECT_FALSE(entry.SubLevels.empty());
    // The default of -1 keeps a missing key from passing for the 10 just drawn.
    EXPECT_EQ(store->GetInt("rrulc.rlll", -1), 10);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST(GameCoreBoot, RemoteValuesReachTheSwitchesAndTheCatalogue) {
    // The switch comes as a string with spaces and capitals, and the list as JSON inside a JSON
    // string, hence the escaped quotes.
    GameCoreBoot run(R"({"send_event_game_start": " FALSE ",
                         "levels_config_list": "[{\"level_id\": \"remote\", \"sublevel_ids\": [\"Level3\"]}]"})");
    ASSERT_NE(run.Module(), nullptr);
    auto analytics = run.Module()->InjectionContainer()->Resolve<Movra::GameCore::Main::GameCoreAnalyticsConfig>();
    EXPECT_FALSE(analytics->SendEventGameStart);
    // The file says nothing of this switch, so it stays true.
    EXPECT_TRUE(analytics->SendEventGameFail);
    EXPECT_TRUE(run.LevelLoaded("Level3"));
    EXPECT_FALSE(run.LevelLoaded("Level1"));
    EXPECT_EQ(run.Module()->ReportFigures()["level_id"], "Level3");
    auto configs = Movra::Core::Analytics::RemoteConfigValues::Application()->LoadedConfigs();
    // The loaded value is the boolean false, not the text " FALSE " from the file.
    EXPECT_EQ(configs["GameCoreAnalyticsConfig"]["send_event_game_start"], false) << configs.dump();
}

TEST(GameCoreBoot, AMalformedRemoteFileKeepsTheAuthoredValues) {
    GameCoreBoot run(R"({"send_event_game_start": "false", )");
    ASSERT_NE(run.Module(), nullptr);
    auto analytics = run.Module()->InjectionContainer()->Resolve<Movra::GameCore::Main::GameCoreAnalyticsConfig>();
    // The broken file is dropped whole: the switch stays true although its "false" stands complete
    // before the break.
    EXPECT_TRUE(analytics->SendEventGameStart);
    EXPECT_TRUE(run.LevelLoaded("Level1"));
    auto errors = run.log.Messages(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The file's 35 characters end with a comma and a space, so the parser misses the next key at
    // column 36.
    EXPECT_NE(errors[0].find("remote_config.json: malformed JSON at line 1, column 36"), std::string::npos) << errors[0];
}

TEST(GameCoreBoot, AFirstLevelWithoutAnAssetStillReachesTheMenu) {
    GameCoreBoot run(R"({"levels_config_list": "[{\"level_id\": \"lost\", \"sublevel_ids\": [\"NoSuchLevel\"]}]"})");
    ASSERT_NE(run.Module(), nullptr);
    EXPECT_EQ(run.stateAtBoot, "CustomMenuState");
    EXPECT_TRUE(run.log.Contains(Engine::LogLevel::Error,
                                 "Level 'NoSuchLevel' cannot be loaded: the level asset table has no asset for it"));
}
