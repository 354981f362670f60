/*
 * Follows the game's configuration from the shipped asset through remote values to the program's
 * run report, and checks what two installers bind. Remote values are laid over the loaded asset by
 * key, and a value that cannot be used leaves the asset's own in place, so the tests state just
 * the differences from the shipped values. The run test repeats one of these cases through the
 * real program.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/di/InstallerRegistry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/World.h"
#include "framework/analytics/RemoteConfigValues.h"
#include "framework/data/AdditionalUserData.h"
#include "game/character/PlayerSettings.h"
#include "game/flow/CustomGameConfig.h"
#include "game/flow/GameInstallers.h"
#include "game/input/GameInputController.h"
#include "game/level/LevelProgressController.h"
#include "game/level/TrampolineConfig.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using Movra::GameCore::Main::CustomGameConfig;
using nlohmann::json;

// Loads by address. On failure the test is marked as failed but goes on, and the result is null,
// which is why callers assert on it before use.
std::shared_ptr<CustomGameConfig> LoadShipped(Engine::Assets& assets) {
    std::string error;
    auto config = assets.LoadNow<CustomGameConfig>(Engine::AssetKey{Engine::AssetKey::By::Address, "CustomGameConfig"}, error);
    EXPECT_TRUE(config) << error;
    return config;
}

struct ConfigFixture : ::testing::Test {
    // Declared before assets, which keep a pointer to the loop.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
};

// The shipped asset: the hero stands up after the finish, no trampoline;
// every field shows under its remote key, in declaration order.
TEST_F(ConfigFixture, TheShippedAssetAndItsRemoteKeys) {
    auto config = LoadShipped(assets);
    ASSERT_TRUE(config);
    // JSON objects compare equal whatever the order of their keys, so this checks keys and values;
    // the order is left to the text check below.
    EXPECT_EQ(config->GetConfigObject(), json::parse(R"({"win_reward": 20, "shop_buy_cost": 500,
        "shop_ads_coins": 500, "enable_trampoline": false, "stabilaze_player_after_finish": true,
        "level_to_show_interstitial": 1})"));
    // One line per field, with a space before each line break. The spelling of the keys,
    // 'stabilaze' included, is what remote files have to match.
    EXPECT_EQ(config->GetConfigJson(),
              "win_reward - 20 \nshop_buy_cost - 500 \nshop_ads_coins - 500 \nenable_trampoline - false \n"
              "stabilaze_player_after_finish - true \nlevel_to_show_interstitial - 1 \n");
}

struct RemoteCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    const char* remote;    // remote_config.json
    const char* expected;  // the fields that change from the shipped values
};

class RemoteValues : public ConfigFixture, public ::testing::WithParamInterface<RemoteCase> {};

// Every field is read as an integer (booleans: 0 is false, any other true);
// a text that is not an integer keeps the asset's value.
TEST_P(RemoteValues, ReplaceTheAssetsValues) {
    auto config = LoadShipped(assets);
    ASSERT_TRUE(config);
    // The expected result is the shipped configuration with the case's changes laid over it. An
    // empty object therefore means that nothing may change, and a field changed by mistake is
    // caught even if the case does not mention it.
    json expected = config->GetConfigObject();
    expected.update(json::parse(GetParam().expected));
    Movra::Core::Analytics::RemoteConfigValues values;
    ASSERT_TRUE(values.LoadText(GetParam().remote));
    // Changes the loaded object in place; each test loads its own, so the cases do not affect one
    // another.
    values.ApplyTo(*config);
    EXPECT_EQ(config->GetConfigObject(), expected);
}

// The cases mark the edges of the integer rule: "7" turns a boolean on, while "true" and "12.5"
// are refused. The last case shows that the C++ field names are not accepted as keys.
INSTANTIATE_TEST_SUITE_P(
    GameConfig, RemoteValues,
    ::testing::Values(
        RemoteCase{"NoRewardWithTrampoline", R"({"win_reward": "0", "enable_trampoline": "1"})",
                   R"({"win_reward": 0, "enable_trampoline": true})"},
        RemoteCase{"EveryKey",
                   R"({"win_reward": "35", "shop_buy_cost": "750", "shop_ads_coins": "100", "enable_trampoline": "7",
                       "stabilaze_player_after_finish": "0", "level_to_show_interstitial": "3"})",
                   R"({"win_reward": 35, "shop_buy_cost": 750, "shop_ads_coins": 100, "enable_trampoline": true,
                       "stabilaze_player_after_finish": false, "level_to_show_interstitial": 3})"},
        RemoteCase{"WordsAreNotIntegers", R"({"enable_trampoline": "true", "win_reward": "12.5"})", "{}"},
        RemoteCase{"FieldNamesAreNotKeys", R"({"winReward": "99", "interstitialStartLevel": "9"})", "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program loads the asset with the game core module, applies the data
// folder's remote values and reports the result under "config".
TEST(GameConfigRun, RemoteValuesShowInTheRunReport) {
    TestSupport::TempDir data;
    {
        // The inner scope closes the file, so its contents are on disk before the program starts.
        std::ofstream remote(data.Path() / "remote_config.json");
        remote << R"({"win_reward": "0", "enable_trampoline": "1"})";
    }
    // Two seconds without a window, with SDL's dummy audio driver so that the run needs no sound
    // device.
    const auto run = TestSupport::RunRagflip(
        {"--headless", "--seconds", "2", "--data-dir", data.Path().string(), "--report"}, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json report = TestSupport::ReportOf(run.out);
    ASSERT_TRUE(report.contains("config")) << run.out;
    // The same remote values as in the case NoRewardWithTrampoline: the reward drops from 20 to 0,
    // the trampoline is on and the rest is as shipped.
    EXPECT_EQ(report["config"]["CustomGameConfig"], json::parse(R"({"win_reward": 0, "shop_buy_cost": 500,
        "shop_ads_coins": 500, "enable_trampoline": true, "stabilaze_player_after_finish": true,
        "level_to_show_interstitial": 1})"));
}

// ---- installers ------------------------------------------------------------------------

TEST(GameInstallers, SettingsBindTheInstancesGivenAndNothingElse) {
    Engine::DI::Container container("Scene");
    auto installer = std::make_shared<Game::Installers::SettingsInstaller>();
    // Just one of the installer's settings is filled in; the ones left null must not be bound,
    // which the last check verifies for the trampoline.
    installer->playerSettings = std::make_shared<Game::Character::PlayerSettings>();
    container.Installers().push_back(installer);
    container.Build(nullptr);
    EXPECT_EQ(container.Resolve<Game::Character::PlayerSettings>(), installer->playerSettings);
    EXPECT_FALSE(container.HasBinding<::Test::TrampolineConfig>()) << "none was given";
}

// The level scope makes its own touch controller and progress, and sees the
// application's win counter rather than a copy of its own.
TEST(GameInstallers, TheLevelScopeSharesItsServicesAndNotTheWinCounter) {
    Engine::FrameLoop loop(std::make_unique<Engine::SimulatedClock>(60.0));
    Engine::World world(loop);
    world.CreateScene("Game");
    Engine::DI::Container app("App");
    // Bound in the parent container alone, so the level can come by it only through its parent.
    auto wins = std::make_shared<PlayerData::AdditionalUserData>();
    app.Bind<PlayerData::AdditionalUserData>().FromInstance(wins);
    app.Build(&loop);
    auto level = app.CreateSubContainer("Level");
    // Made by its registered name, which fails if the installer's registration is lost or renamed.
    auto installer = Engine::DI::InstallerRegistry::Create("Game.Installers.LevelInstaller");  // as a scene names it
    ASSERT_NE(installer, nullptr);
    level->Installers().push_back(installer);
    level->Build(&loop);
    // The same pointer, not just equal contents: a win counted in the level is then a win for the
    // application.
    EXPECT_EQ(level->Resolve<PlayerData::AdditionalUserData>(), wins);
    auto input = level->Resolve<Game::Input::GameInputController>();
    // A second resolve has to give the same object, otherwise the hero and the level view could
    // each hold an input controller of their own.
    EXPECT_EQ(level->Resolve<Game::Input::GameInputController>(), input);
    EXPECT_EQ(level->Resolve<Movra::GameCore::Gameplay::LevelProgressController>(),
              level->Resolve<Movra::GameCore::Gameplay::LevelProgressController>());
    EXPECT_FALSE(input->InputEnabled()) << "the level view switches it on";
}

}  // namespace
