/*
 * Sets up the whole game flow for tests: a copy of the shipped assets with two short courses
 * added, the application container with data and panels, and below it the game core with loader,
 * result proxy and state machine. SetUp prepares files, configuration and the application; a test
 * may then adjust the shared members before Start binds them and sets the state machine going.
 * After that the helpers run frames until a state, panel or widget appears, and act on the panels
 * as a player would. TearDown fails the test if an error was logged on the way.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Assets.h"
#include "framework/ads/AdsStandIn.h"
#include "framework/analytics/RecordingAnalytics.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/data/GameDataModel.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/LevelsConfigAddressable.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/ui/CoreUIConfig.h"
#include "framework/ui/UIInstaller.h"
#include "framework/ui/UIManager.h"
#include "game/flow/CustomGameConfig.h"
#include "game/flow/GameInstallers.h"
#include "game/input/GameInputController.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/TrampolineConfig.h"
#include "game/ui/CustomMenuPanel.h"
#include "game/ui/DefeatPanel.h"
#include "game/ui/FoldPanel.h"
#include "game/ui/GamePanel.h"
#include "engine/core/RunReport.h"
#include "framework/resultscreen/ResultPanel.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/Leaderboard/LeaderBoardWidget.h"
#include "game/ui/UIPanels.h"
#include "tests/framework/gamecore/GameCoreFixture.h"
#include "tests/game/level/LevelFixture.h"

namespace FlowTests {

using Movra::GameCore::Gameplay::CustomLevelView;
using Movra::GameCore::Gameplay::LevelLoader;

// A course of the shipped pieces along +Z: start, a platform, the finish on
// it and the death zone below; `length` sets where the finish stands.
inline std::string Course(const std::string& name, int length) {
    // Used twice below, for the second platform and for the finish on it, so the two cannot drift
    // apart: a length of 6 puts both at [0, 0, 6]. The death zone stays where it is, 2 below the
    // course.
    const std::string finish = std::to_string(length);
    return R"({
  "name": ")" + name + R"(",
  "components": [{"type": "Movra.GameCore.Gameplay.CustomLevelView", "fields": {
    "levelComponents": [{"component": "revive"}],
    "deathTrigger": {"path": "DeathZone"}, "finishTrigger": {"path": "Finish"},
    "startPlayerPoint": {"path": "Start/Point"}, "finishPoint": {"path": "Finish/Point"}}}],
  "children": [
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P0", "position": [0, 0, 0]},
    {"template": {"path": "levels/pieces/start.json"}, "name": "Start", "position": [0, 0, 0]},
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P1", "position": [0, 0, )" + finish + R"(]},
    {"name": "RevivePoints", "components": [{"type": "Movra.GameCore.Gameplay.ReviveLogic.RevivePointsController",
      "id": "revive", "fields": {"obstacleTriggers": []}}]},
    {"template": {"path": "levels/pieces/finish.json"}, "name": "Finish", "position": [0, 0, )" + finish + R"(]},
    {"template": {"path": "levels/pieces/death_zone.json"}, "name": "DeathZone", "position": [0, -2, 4]}
  ]
})";
}

// The game core on a real state machine (the shipped graph), the real level
// loader over a copy of the shipped assets with two courses of pieces added,
// the panel manager with the game's panels, the stand-in hero and its skins,
// and the level-scope services the level view asks for.
struct FlowFixture : TestSupport::GameCoreFixture {
    // Ids under which the added courses stand in the catalogue. The level table refers to these
    // and not to the addresses, so catalogue and table must use the same constants.
    static constexpr const char* kCourseA = "f1a0c0de0000000000000000000000aa";
    static constexpr const char* kCourseB = "f1a0c0de0000000000000000000000bb";

    Engine::PhysicsWorld physics{world};
    // Left empty until SetUp has written the asset copy that it is built on.
    std::unique_ptr<Engine::Assets> assets;
    std::shared_ptr<LevelTests::StandInSkins> skins = std::make_shared<LevelTests::StandInSkins>();
    std::shared_ptr<LevelTests::RecordingAbilities> abilities = std::make_shared<LevelTests::RecordingAbilities>();
    std::shared_ptr<Game::Input::GameInputController> input = std::make_shared<Game::Input::GameInputController>();
    // This and the other objects made here exist before Start, so a test can change their values
    // first; Start binds these very instances, not copies.
    std::shared_ptr<Movra::GameCore::Main::CustomGameConfig> gameConfig =
        std::make_shared<Movra::GameCore::Main::CustomGameConfig>();
    std::shared_ptr<::Test::TrampolineConfig> trampolineConfig = std::make_shared<::Test::TrampolineConfig>();
    std::shared_ptr<Engine::Platform::RumbleHaptics> haptics = std::make_shared<Engine::Platform::RumbleHaptics>(false);
    std::shared_ptr<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameData =
        std::make_shared<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>();
    std::shared_ptr<Movra::UI::UIManager> ui;
    std::shared_ptr<Engine::RunReport> report = std::make_shared<Engine::RunReport>();
    std::shared_ptr<Movra::Ads::AdsStandIn> ads;
    std::shared_ptr<Movra::Core::Analytics::RecordingAnalytics> analytics;
    std::shared_ptr<PlayerData::AdditionalUserData> additional;
    LevelLoader* loader = nullptr;
    Engine::Animator* machine = nullptr;
    // Captures from construction on, so errors during SetUp count as well when TearDown looks.
    Engine::LogCapture logs;
    std::vector<std::string> states;  // the class names of the states entered, in order
    // Relative to the source folder. A test that wants another graph sets it before Start.
    std::string controllerPath = "assets/controllers/game_flow.json";

    void SetUp() override {
        Game::Flow::RegisterFlowStates();
        Game::UI::UIPanels::Register();
        // Time settings and the coin count are static and would otherwise carry over from the test
        // before. The fixed step of 0.02 gives 50 physics steps per second.
        Engine::Time::Reset();
        Engine::Time::fixedDeltaTime = 0.02f;
        Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCount = 0;
        namespace fs = std::filesystem;
        fs::copy(TestSupport::SourceDir() / "assets", dir.Path() / "assets", fs::copy_options::recursive);
        Write("assets/levels/CourseA.json", Course("CourseA", 6));
        Write("assets/levels/CourseB.json", Course("CourseB", 8));
        // The catalogue is read, extended and written back over itself. The reading stream is a
        // temporary, closed by the end of this statement, well before the file is opened for
        // writing.
        auto catalogue = nlohmann::json::parse(std::ifstream(dir.Path() / "assets/catalogue.json"));
        catalogue["assets"].push_back({{"id", kCourseA}, {"address", "CourseA"}, {"kind", "template"}, {"path", "levels/CourseA.json"}});
        catalogue["assets"].push_back({{"id", kCourseB}, {"address", "CourseB"}, {"kind", "template"}, {"path", "levels/CourseB.json"}});
        std::ofstream(dir.Path() / "assets/catalogue.json") << catalogue.dump(1);
        // Built after the courses and the catalogue are on disk, so the added entries are there
        // whenever it reads them.
        assets = std::make_unique<Engine::Assets>(dir.Path() / "assets", &loop);

        auto table = std::make_shared<Movra::GameCore::Gameplay::LevelsConfigAddressable>();
        // Levels and LevelInfos run in parallel: the id at index 0 and the name at index 0 both
        // mean CourseA.
        for (const char* id : {kCourseA, kCourseB}) table->Levels.push_back({{Engine::AssetKey::By::Id, id}});
        table->LevelInfos = {{"CourseA"}, {"CourseB"}};
        config->m_levelsConfigAddressable = table;
        config->m_levelsConfig = levels;
        config->ShowLevelOnMenu = true;
        // Two levels of one course each, so winning 'one' leads on to 'two'.
        levels->Levels = {Entry("one", {"CourseA"}), Entry("two", {"CourseB"})};

        // Installers have to be in the list before Build; the resolves below it are then answered
        // from their bindings.
        app.Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        app.Installers().push_back(std::make_shared<Movra::UI::UIInstaller>(assets.get()));
        app.Build(&loop);
        user = app.Resolve<Modules::Core::Modules::Scripts::Model::User::User>();
        ui = app.Resolve<Movra::UI::UIManager>();
        additional = app.Resolve<PlayerData::AdditionalUserData>();
    }

    void TearDown() override {
        // The flow runs its panels and levels without one broken step.
        const auto errors = logs.Messages(Engine::LogLevel::Error);
        // The message calls front() on the list, which is fine for an empty one too: gtest
        // evaluates the streamed part only when the check fails.
        EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << errors.front();
        GameCoreFixture::TearDown();
        // Both settings are static: a changed time scale would slow or stop the next test, and the
        // application pointer would outlast this fixture's container.
        Engine::Time::timeScale = 1.0f;
        Movra::UI::CoreUIConfig::SetApplication(nullptr);
    }

    // The game core's container, its loader and the state machine, running.
    void Start() {
        using namespace Movra::GameCore;
        // A child of the application container, so services bound there can be resolved from the
        // core as well.
        core = app.CreateSubContainer("GameCore");
        core->Bind<Main::GameCoreConfig>().FromInstance(config);
        // The config is made by hand, not by the container, so it has to be queued to get its own
        // dependencies.
        core->QueueForInject(config);
        core->Bind<Main::GameCoreAnalyticsConfig>().FromInstance(analyticsConfig);
        core->Bind<Main::CustomGameConfig>().FromInstance(gameConfig);
        core->Bind<Engine::RunReport>().FromInstance(report);
        core->Bind<::Test::TrampolineConfig>().FromInstance(trampolineConfig);
        core->Bind<Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>().FromInstance(gameData);
        core->Bind<Game::Input::GameInputController>().FromInstance(input);
        core->Bind<Gameplay::ISkinController>().FromInstance(std::static_pointer_cast<Gameplay::ISkinController>(skins));
        core->Bind<Gameplay::IAbilityController>().FromInstance(
            std::static_pointer_cast<Gameplay::IAbilityController>(abilities));
        core->Bind<Engine::Platform::IHaptics>().FromInstance(std::static_pointer_cast<Engine::Platform::IHaptics>(haptics));
        auto* object = Engine::GameObject::Create("GameCore");
        auto* root = Engine::GameObject::Create("LevelRoot", object);
        // The root is switched off before the loader gets it as the parent for levels.
        root->SetActive(false);
        loader = object->AddComponent<LevelLoader>();
        loader->m_levelRoot = root;
        {
            // The shipped game bindings, with their multiplier table and board.
            std::string error;
            auto flow = assets->LoadNow<Game::Installers::FlowInstaller>({Engine::AssetKey::By::Address, "FlowInstaller"}, error);
            // Inside this helper a failed ASSERT leaves only Start, not the test that called it;
            // machine is then still null.
            ASSERT_TRUE(flow) << error;
            flow->InstallBindings(*core);
        }
        module = object->AddComponent<Main::GameCoreModule>();
        module->InstallBindings(*core);  // binds the loader on its object
        // The bindings are complete at this point. Injection and the resolves follow, since they
        // ask the finished container.
        core->Build(&loop);
        module->Inject(*core);
        loader->Inject(*core);
        proxy = core->Resolve<Gameplay::StateManagerProxy>();
        ads = core->Resolve<Movra::Ads::AdsStandIn>();
        analytics = core->Resolve<Movra::Core::Analytics::RecordingAnalytics>();
        skins->gameData = gameData;
        skins->levelResult = proxy;
        (void)proxy->StateEnterSubscribers.Subscribe([this](Gameplay::States::BaseGameState& state) {
            states.push_back(Gameplay::StateManagerProxy::StateName(state));
        });
        // The subscription above is in place before the animator exists, so the first state
        // entered is recorded too. The graph is read from the source folder, not from the copy.
        auto loaded = Engine::LoadAnimatorController((TestSupport::SourceDir() / controllerPath).string());
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        machine = Engine::GameObject::Create("GameFlow")->AddComponent<Engine::Animator>(loaded.controller);
        machine->Inject(*core);
    }

    // Runs frames until `done` holds (at most `limit`); answers whether it did.
    bool Until(const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last. With the default limit that is at most 600 frames, ten seconds
        // at 60 a second.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            loop.RunFrame();
        }
        return done();
    }
    // An empty name before Start has made the machine, so a wait for a state simply runs out
    // instead of reading a null pointer.
    std::string State() const { return machine ? std::string(machine->GetCurrentStateInfo(0).Name()) : ""; }
    // Runs frames until the state is reached; false if it is not reached within Until's default
    // limit. A state passed through inside a single frame is missed here but still listed in
    // states.
    bool In(const char* state) { return Until([&] { return State() == state; }); }

    // The panel of this type if it is fully in the Show state, otherwise null; one that exists but
    // is hidden or still on its way does not count.
    template <typename Panel>
    Panel* Shown() const {
        auto* panel = ui->TryGetPanel<Panel>();
        return panel && panel->State == Movra::UI::UIPanel::PanelState::Show ? panel : nullptr;
    }
    // As Shown, but runs frames until the panel is there. Null after the limit, so callers have to
    // check the result.
    template <typename Panel>
    Panel* WaitShown() {
        Panel* found = nullptr;
        (void)Until([&] { return (found = Shown<Panel>()) != nullptr; });
        return found;
    }

    // The widget of type W on the shown result panel, once it shows.
    template <typename W>
    W* WaitWidget() {
        W* found = nullptr;
        (void)Until([&] {
            // Looked up again on every frame, as the panel may appear, or be replaced, while
            // waiting.
            auto* panel = Shown<Movra::ResultScreen::ResultPanel>();
            if (!panel) return false;
            // Widgets lie in several queues and share a base type, so the cast picks out W. One
            // that is present but not yet shown is passed over; if several match, the last one is
            // taken.
            for (const auto& queue : panel->m_resultWidgetQueues)
                for (const auto& widget : queue.m_resultWidgetItems)
                    if (auto* w = dynamic_cast<W*>(widget.Get()); w && w->IsShowed.Value()) found = w;
            return found != nullptr;
        });
        return found;
    }

    // The result screen passed as a player would: claim (plainly or through
    // the ad), wait for the coins to land and the board to show, press next.
    void PassResult(bool throughAd) {
        auto* money = WaitWidget<Game::Meta::CustomMoneyProfitWidget>();
        ASSERT_NE(money, nullptr) << "no money widget in state " << State();
        for (int i = 0; i < 30; ++i) loop.RunFrame();  // a player's half second on the screen
        // Both ways of claiming lead to the same board; they differ in the ad request, which
        // Placements makes visible.
        if (throughAd) money->OnAdsClaim();
        else money->OnClaim();
        // The board comes up only after the money widget is done, so this wait also covers the
        // landing of the coins.
        auto* board = WaitWidget<Game::UI::Widgets::Leaderboard::LeaderBoardWidget>();
        ASSERT_NE(board, nullptr) << "the board did not follow the money widget";
        board->OnNext();
        ASSERT_TRUE(In("menu")) << "in state " << State();
    }

    // Null while no level is set in the game data, or when the view there is not a
    // CustomLevelView.
    CustomLevelView* View() const { return dynamic_cast<CustomLevelView*>(gameData->CustomLevelView.Get()); }
    // A level counts as in play once its view and a hero exist and the hero's body is left to the
    // physics; while it is kinematic the hero is still being held.
    bool Playing() const {
        auto* hero = skins->Hero();
        return View() && hero && !hero->Body()->IsKinematic();
    }

    // From wherever the flow stands to a level in play: the menu's start, then the level started.
    void Play() {
        auto* menu = WaitShown<Game::UI::Panels::Menu::CustomMenuPanel>();
        ASSERT_NE(menu, nullptr) << "no menu in state " << State();
        menu->OnStartGame();
        // Both conditions are needed: the state can be entered before the hero is released.
        ASSERT_TRUE(Until([&] { return State() == "sublevel" && Playing(); })) << "in state " << State();
    }

    // The ad requests so far, in order, each as kind and placement joined by a colon.
    std::vector<std::string> Placements() const {
        std::vector<std::string> out;
        for (const auto& r : ads->Requests()) out.push_back(r.kind + ":" + r.placement);
        return out;
    }
    // Counts the warnings that begin with the given text; a match further inside a message does
    // not count.
    int Warnings(const std::string& start) const {
        int n = 0;
        for (const auto& m : logs.Messages(Engine::LogLevel::Warning)) n += m.starts_with(start) ? 1 : 0;
        return n;
    }
};

}  // namespace FlowTests
