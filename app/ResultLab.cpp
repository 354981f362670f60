// The result lab (assets/scenes/result_lab.json): a prepared win (level 3, 12
// coins, the player 4th on the board) shown on the real result panel, with
// the ad button tapped at 1 s through the touch stream. What the screen did
// goes to the run report under "result" (one entry per screen) and
// "leaderboard" (the stored rows).

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/ads/IAds.h"
#include "framework/data/User.h"
#include "game/flow/CustomGameConfig.h"
#include "framework/gamecore/GameStateInterfaces.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/resultscreen/ResultScreenInstaller.h"
#include "framework/resultscreen/WidgetData.h"
#include "framework/ui/UIManager.h"
#include "game/meta/CustomMoneyProfitWidget.h"
#include "game/meta/CustomResultScreenDataFiller.h"
#include "game/meta/IMoneyProfitSource.h"
#include "game/meta/Leaderboard/LeaderBoardConfig.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderBoardProvider.h"
#include "game/meta/Leaderboard/LeaderBoardWidget.h"
#include "game/meta/ResultScreenReport.h"

namespace App::ResultLab {

namespace Board = Game::UI::Widgets::Leaderboard;
using Modules::Core::Modules::Scripts::Model::User::User;

namespace {

constexpr int kLevel = 3;
// Serves both as the coins the reward source reports and as the points added to the board, so the
// two widgets agree.
constexpr int kLevelCoins = 12;
constexpr double kTapAt = 1.0;  // seconds of run time

// Stands in for a played level with fixed answers. Only the win reward varies: it comes from the
// game config, or is 0 when that could not be loaded.
class LabReward final : public Game::Meta::IMoneyProfitSource {
public:
    explicit LabReward(int64_t winReward) : m_winReward(winReward) {}
    int64_t WinReward() const override { return m_winReward; }
    int64_t LevelCoins() const override { return kLevelCoins; }
    int FinaleJumps() const override { return 0; }

private:
    int64_t m_winReward;
};

// Return to menu: the end of the screen in the game; here it is only noted.
class LabExit final : public Movra::GameCore::Gameplay::ILevelExit {
public:
    Engine::Event<>& OnReturnToMenuEvent() override { return m_event; }
    void OnReturnToMenu() override { m_event.Invoke(); }

private:
    Engine::Event<> m_event;
};

}  // namespace

// Start builds a container for the level's services, prepares the board and opens the panel.
// Update then waits for the panel to be shown and schedules one tap on its ad button.
class ResultLab final : public Engine::Component {
public:
    std::string TypeName() const override { return "App.ResultLab"; }

    // Keeps a plain pointer without owning the container; Start checks it before use.
    void Inject(Engine::DI::Container& container) override { m_app = &container; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Prepare();

    Engine::DI::Container* m_app = nullptr;
    // Declared ahead of the provider and filler, which work on the container, board and config
    // above them, so these are destroyed later than their users.
    std::unique_ptr<Engine::DI::Container> m_lab;
    std::shared_ptr<User> m_user;
    std::shared_ptr<Board::Data::LeaderBoardData> m_board;
    std::shared_ptr<Board::LeaderBoardConfig> m_boardConfig;
    std::unique_ptr<Board::LeaderBoardProvider> m_provider;
    std::unique_ptr<Game::Meta::CustomResultScreenDataFiller> m_filler;
    std::shared_ptr<Movra::GameCore::Gameplay::SessionArgs> m_args;
    Engine::Ref<Movra::UI::UIManager> m_manager;
    // Also marks the search as done: once it is set, Update returns at once.
    Engine::Ref<Movra::ResultScreen::ResultPanel> m_panel;
    std::unique_ptr<Engine::Input::ScriptedTouches> m_touches;
    Engine::Ref<Game::Meta::CustomMoneyProfitWidget> m_money;
};

// The same string as TypeName returns; keep the two equal.
RAGFLIP_COMPONENT(ResultLab, "App.ResultLab");

void ResultLab::Start() {
    if (!m_app) {
        Engine::Log::Error("The result lab needs the application's container");
        return;
    }
    m_user = m_app->TryResolve<User>();
    m_manager = m_app->TryResolve<Movra::UI::UIManager>().get();
    Engine::Assets* assets = Engine::Assets::Current();
    if (!m_user || !m_manager || !assets) {
        Engine::Log::Error("The result lab needs the player's record, the panel manager and the assets");
        return;
    }
    std::string error;
    auto gameConfig = assets->LoadNow<Movra::GameCore::Main::CustomGameConfig>({Engine::AssetKey::By::Address, "CustomGameConfig"}, error);
    // Neither config is essential. Without this one the reward is 0; without the board's, the
    // provider receives a null config and the run continues.
    if (!gameConfig) Engine::Log::Error("The result lab runs without the game config: {}", error);
    m_boardConfig = assets->LoadNow<Board::LeaderBoardConfig>({Engine::AssetKey::By::Address, "LeaderBoardConfig"}, error);
    if (!m_boardConfig) Engine::Log::Error("The result lab runs with the board's defaults: {}", error);

    // The level's services, as the level scope would bind them.
    m_lab = m_app->CreateSubContainer("ResultLab");
    m_lab->Installers().push_back(std::make_shared<Movra::ResultScreen::ResultScreenInstaller>());
    m_lab->Bind<Board::Data::LeaderBoardData>().AsSingle();
    // The cast gives the instance the interface's pointer type, matching the type being bound.
    m_lab->Bind<Game::Meta::IMoneyProfitSource>().FromInstance(
        std::static_pointer_cast<Game::Meta::IMoneyProfitSource>(std::make_shared<LabReward>(gameConfig ? gameConfig->WinReward() : 0)));
    m_lab->Bind<Movra::GameCore::Gameplay::ILevelExit>().FromInstance(
        std::static_pointer_cast<Movra::GameCore::Gameplay::ILevelExit>(std::make_shared<LabExit>()));
    // Optional subscribers let the signal be fired below even if nothing listens.
    m_lab->DeclareSignal<Movra::GameCore::Gameplay::SessionArgs>(Engine::DI::SignalSubscribers::Optional);
    // NonLazy creates the report along with the container rather than at its first use, and
    // ITickable lets it follow the screen frame by frame.
    m_lab->BindInterfacesAndSelfTo<Game::Meta::ResultScreenReport, Engine::DI::ITickable>().AsSingle().NonLazy();
    // Bindings belong above this call and resolving below it. The loop passed in drives the
    // container's tickables.
    m_lab->Build(&Engine::World::Current()->Loop());
    // Bound as a single instance, so the provider here and whatever resolves the board from this
    // container share the same rows.
    m_board = m_lab->Resolve<Board::Data::LeaderBoardData>();
    m_provider = std::make_unique<Board::LeaderBoardProvider>(m_boardConfig.get(), m_board);
    m_filler = std::make_unique<Game::Meta::CustomResultScreenDataFiller>(*m_lab);

    Prepare();

    // The level-complete step: the board takes the level's coins, the fillers
    // write the widget data, the result panel opens.
    m_args = std::make_shared<Movra::GameCore::Gameplay::SessionArgs>();
    // Must come before CalculatePoints: it hands over the place held before the win, which Prepare
    // has set to 4.
    m_lab->Resolve<Game::Meta::ResultScreenReport>()->Begin(kLevel, m_args, m_board->PlayerPlace());
    // A static value, so it must be set before the calculation and stays set after this component
    // is gone.
    Board::LeaderBoardProvider::WinPoints = kLevelCoins;
    m_provider->CalculatePoints();
    // Set before the signal is fired, so that subscribers already see a win.
    m_args->IsWin = true;
    (void)m_lab->Signals().Fire(*m_args);
    auto data = std::make_shared<Movra::ResultScreen::ResultPanelData>();
    // The panel gets the very arguments object that the report and the signal used, not a fresh
    // one.
    data->Args = m_args;
    (void)m_manager->ShowPanel<Movra::ResultScreen::ResultPanel>(data, m_lab.get());
}

void ResultLab::Prepare() {
    m_user->Data().CurrentLevelNumber = kLevel;
    m_user->Data().CurrentLevelIndex.SetValue(kLevel);  // the index has moved past the level just won
    // Fourth, 12 coins short of the second: the win passes two bots.
    m_provider->Initialize();
    // Read after Initialize, because the rows below are placed relative to the player's stored
    // points.
    const int32_t base = m_board->PlayerPoints();
    auto& record = m_board->Data();
    // Must agree with the player's row in the list below.
    record.PlayerPlace = 4;
    // The index wraps round the list: with 4 flags, index 9 picks entry 1. An empty list gives an
    // empty path and avoids a modulo by zero.
    const auto flag = [this](size_t i) {
        const auto& flags = m_provider->Config().FlagInfos();
        return flags.empty() ? std::string() : flags[i % flags.size()].flagPath;
    };
    const auto& names = m_provider->Config().BotNames();
    // Wraps in the same way. The highest index used is 19, so with 20 or more entries each bot
    // gets a different entry, while a shorter list may repeat one.
    const auto name = [&names](size_t i) { return names.empty() ? std::string() : names[i % names.size()]; };
    const std::string playerFlag = m_provider->Config().GetFlagInfo(m_provider->Config().DefaultPlayerFlag()).flagPath;
    // With a base of 20 the rows hold 16, 19, 20, 25 and 29, and a win of 12 brings the player to
    // 32, above both bots ahead. The lower bound keeps the trailing bots from going negative when
    // the base is small.
    m_board->UpdateLeaderBoardInfo({{6, name(3), flag(5), std::max(base - 4, 0), false},
                                    {5, name(7), flag(2), std::max(base - 1, 0), false},
                                    {4, "YOU", playerFlag, base, true},
                                    {3, name(11), flag(9), base + 5, false},
                                    {2, name(19), flag(1), base + 9, false}});
}

void ResultLab::Update() {
    if (m_panel || !m_manager) return;
    Movra::ResultScreen::ResultPanel* panel = m_manager->TryGetPanel<Movra::ResultScreen::ResultPanel>();
    // Waits for the Show state, so the button is not measured while the panel is still on its way
    // in.
    if (!panel || panel->State != Movra::UI::UIPanel::PanelState::Show) return;
    m_panel = panel;
    for (const auto& queue : panel->m_resultWidgetQueues)
        for (const auto& widget : queue.m_resultWidgetItems)
            if (auto* money = dynamic_cast<Game::Meta::CustomMoneyProfitWidget*>(widget.Get())) m_money = money;
    // The ad button, where a finger would press it.
    if (m_money && m_money->adsButton) {
        (void)Engine::UI::RaycastAll(Engine::Vector2(0.0f));  // lays out
        // The rectangle is read only after the raycast above has forced a layout, since the tap is
        // aimed at its centre.
        const Engine::Rect r = m_money->adsButton->GetGameObject()->GetComponent<Engine::UI::RectTransform>()->ScreenRect();
        m_touches = std::make_unique<Engine::Input::ScriptedTouches>(Engine::World::Current()->Loop());
        // Tap takes a delay, so the elapsed time is subtracted: at 0.4 s the delay is 0.6 s. If
        // the panel appears later than 0.9 s into the run, the delay is held at 0.1 s.
        m_touches->Tap(std::max(kTapAt - Engine::Time::realtimeSinceStartup, 0.1), r.Center());
    }
}

// Releases the touches first, then the filler and provider, while the container, board and config
// they were built on still exist.
void ResultLab::OnDestroy() {
    m_touches.reset();
    m_filler.reset();
    m_provider.reset();
}

}  // namespace App::ResultLab
