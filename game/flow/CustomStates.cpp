/*
 * Drives the game from loading through menu, play, win, loss and revive as states of one state
 * machine. The states with screen work hold a GameStateServices, filled in Inject, and go through
 * it for panels, the cover and interstitials; a service that could not be resolved is skipped. A
 * state moves the flow on with Trigger, often from a callback that runs once the screen is
 * covered. RegisterFlowStates makes the classes known by name and has to run before a state
 * machine asks for them.
 */
#include "game/flow/CustomStates.h"
#include "game/flow/LevelHero.h"

#include <algorithm>

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "framework/ads/IAds.h"
#include "framework/data/AdditionalUserData.h"
#include "framework/data/GameDataModel.h"
#include "framework/data/User.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/GameCoreRegistrations.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/SessionArgs.h"
#include "framework/resultscreen/ResultPanel.h"
#include "framework/ui/UIManager.h"
#include "game/flow/AdsDisplayController.h"
#include "game/flow/CustomGameConfig.h"
#include "game/flow/CustomUserExtension.h"
#include "game/flow/GameInstallers.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/CustomLevelView.h"
#include "game/meta/Leaderboard/LeaderBoardData.h"
#include "game/meta/Leaderboard/LeaderBoardProvider.h"
#include "game/meta/ResultScreenReport.h"
#include "game/ui/CustomMenuPanel.h"
#include "game/ui/DefeatPanel.h"
#include "game/ui/FoldPanel.h"
#include "game/ui/GamePanel.h"

namespace Movra::GameCore::Gameplay::States {

using Core::Analytics::AnalyticsParameters;
using Core::Analytics::AnalyticsType;
using Game::UI::Panels::Defeat::DefeatPanel;
using Game::UI::Panels::Fold::FoldPanelMaterial;
using Game::UI::Panels::Game::GamePanel;
using Game::UI::Panels::Menu::CustomMenuPanel;
using Game::UI::Panels::Menu::MenuPanelData;
using Movra::ResultScreen::ResultPanel;
using Movra::ResultScreen::ResultPanelData;
namespace Board = Game::UI::Widgets::Leaderboard;

namespace {

// Covers the screen, then runs `covered` if the state is still in the visit
// that asked (a cover ending after the flow moved on only uncovers), then uncovers.
void FoldThen(const GameStateServices& services, FoldPanelMaterial material, const BaseGameState& state,
              std::function<void()> covered) {
    // The local copy keeps the controller alive for the whole call, even if the state's own
    // pointer is reset meanwhile.
    auto fold = services.fold;
    if (!fold) {
        // Nothing to cover with: act at once.
        covered();
        return;
    }
    // The state is held by raw address, so the token must be tested before `self` is touched;
    // swapping the two tests below would read a destroyed state.
    const Engine::Lifetime::Watcher alive = state.AliveToken();
    const BaseGameState* self = &state;
    std::weak_ptr<Game::UI::Panels::Fold::FoldPanelController> weakFold = fold;
    // The callback holds the controller weakly, because a strong pointer kept inside its own
    // callback would be a reference cycle.
    fold->FoldIn(material, [alive, self, weakFold, covered = std::move(covered)] {
        if (alive.Alive() && self->IsOnState()) covered();
        // Uncovering uses nothing of the state, so it still works when `covered` has just
        // triggered a transition.
        if (auto f = weakFold.lock()) f->FoldOut({});
    });
}

}  // namespace

// Each service may come back null, which is why the helpers below test before use. The container
// is kept by address and must outlive the state that holds these services.
void GameStateServices::Resolve(Engine::DI::Container& injecting) {
    container = &injecting;
    uiManager = injecting.TryResolve<Movra::UI::UIManager>();
    fold = injecting.TryResolve<Game::UI::Panels::Fold::FoldPanelController>();
    adsDisplay = injecting.TryResolve<IAdsDisplayController>();
    gameData = injecting.TryResolve<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel>();
}

// Null stands for three cases: no game data, no level view, or a view of another class.
Gameplay::CustomLevelView* GameStateServices::LevelView() const {
    return gameData ? dynamic_cast<Gameplay::CustomLevelView*>(gameData->CustomLevelView.Get()) : nullptr;
}

void GameStateServices::Interstitial(const char* placement) const {
    if (adsDisplay) adsDisplay->ShowInterstitial(placement, {});
}

// The template bodies live in this source file, so only code here can instantiate them; a caller
// elsewhere would need them moved to the header.
template <typename Panel>
void GameStateServices::ShowPanelIfHidden(std::shared_ptr<Movra::UI::UIPanelData> data) const {
    // When the panel is already up, `data` is dropped and the panel keeps what it was first given.
    if (uiManager && !uiManager->IsShow<Panel>()) uiManager->ShowPanel<Panel>(std::move(data), container);
}

template <typename Panel>
void GameStateServices::HidePanelIfShown() const {
    if (uiManager && uiManager->IsShow<Panel>()) uiManager->HidePanel<Panel>();
}

// ---- loading ----

void CustomLoadingState::Inject(Engine::DI::Container& container) {
    LoadingState::Inject(container);
    m_ads = container.TryResolve<::Movra::Ads::IAds>();
}

// The frame rate and the timer are set first, so both already hold when the framework's entry code
// runs.
void CustomLoadingState::OnEnter() {
    Engine::Time::targetFrameRate = 30;
    if (m_ads) m_ads->ClearInterstitialTimer();
    LoadingState::OnEnter();
}

// Without a user or a configuration the id is empty, the same result as for a catalogue entry
// without sub-levels.
std::string CustomLoadingState::TargetLevelId() const {
    if (!User || !GameConfig) return {};
    return Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*User, *GameConfig);
}

void CustomLoadingState::OnTrackEvent() {
    if (Analytics) Analytics->CustomEvent("game_complete_load", nullptr, AnalyticsType::Default, true);
}

// ---- menu ----

void CustomMenuState::Inject(Engine::DI::Container& container) {
    MenuState::Inject(container);
    m_services.Resolve(container);
}

// There is no IsShow test here, unlike in ShowPanelIfHidden: each visit hands the panel fresh
// data, so a repeated call still reaches the UI manager.
void CustomMenuState::ShowMenuPanel(bool levelCompleted) {
    auto data = std::make_shared<MenuPanelData>();
    data->LevelCompleted = levelCompleted;
    if (m_services.uiManager) m_services.uiManager->ShowPanel<CustomMenuPanel>(std::move(data), m_services.container);
}

void CustomMenuState::HideMenuPanel() {
    if (m_services.uiManager) m_services.uiManager->HidePanel<CustomMenuPanel>();
}

// A null previous state or one of another class gives false; a class derived from
// CustomLevelCompleteState would count as a win too.
bool CustomMenuState::CameFromLevelComplete() const {
    return GameState && dynamic_cast<CustomLevelCompleteState*>(GameState->PreviewState()) != nullptr;
}

// Uses the same lookup as the loading state, so both name the same level as long as the user's
// level index is unchanged.
std::string CustomMenuState::TargetLevelId() const {
    if (!User || !GameConfig) return {};
    return Game::Flow::CustomUserExtension::CustomGetTargetLevelId(*User, *GameConfig);
}

// ---- level start ----

void CustomLevelStartState::OnTrackEvent() {
    if (Analytics) Analytics->CustomEvent("game_start_level", nullptr, AnalyticsType::Default, true);
}

// ---- play ----

void CustomSubLevelStartState::Inject(Engine::DI::Container& container) {
    SubLevelStartState::Inject(container);
    m_services.Resolve(container);
}

void CustomSubLevelStartState::OnEnter() {
    SubLevelStartState::OnEnter();
    m_services.ShowPanelIfHidden<GamePanel>();
}

// A null level and a level of another class both end in the error branch. No trigger is sent
// there, so the state stays active and a restart or a return to the menu can still leave it.
void CustomSubLevelStartState::OnLevelShowed(LevelInfo* levelInfo) {
    auto* view = dynamic_cast<Gameplay::CustomLevelView*>(levelInfo);
    if (!view) {
        Engine::Log::Error("The level to play could not be shown; the game waits for a restart");
        return;
    }
    view->StartLevel();
}

void CustomSubLevelStartState::OnReturnToMenu() {
    // The loader is looked up when the cover is complete, not when the return is requested.
    // Trigger comes last because it leaves this state, and the level and panel should be gone
    // before the menu enters.
    FoldThen(m_services, FoldPanelMaterial::Blue, *this, [this] {
        if (Gameplay::LevelLoader* loader = LevelLoader.Get()) (void)loader->TryHideCurrentLevel();
        m_services.HidePanelIfShown<GamePanel>();
        Trigger("OnMenu");
    });
}

// A restart takes the same road as a return to the menu; only the interstitial request before it
// differs.
void CustomSubLevelStartState::OnLevelRestart() {
    m_services.Interstitial("after_restart_level");
    OnReturnToMenu();
}

// ---- level complete ----

void CustomLevelCompleteState::Inject(Engine::DI::Container& container) {
    LevelCompleteState::Inject(container);
    m_services.Resolve(container);
    m_additionalUserData = container.TryResolve<PlayerData::AdditionalUserData>();
    m_gameConfig = container.TryResolve<Main::CustomGameConfig>();
    m_leaderBoard = container.TryResolve<Board::LeaderBoardProvider>();
    m_leaderBoardData = container.TryResolve<Board::Data::LeaderBoardData>();
    m_report = container.TryResolve<Game::Meta::ResultScreenReport>();
}

void CustomLevelCompleteState::OnEnter() {
    // Calls LevelEndState directly, so the entry code of LevelCompleteState does not run and the
    // steps of a win are the ones listed here.
    LevelEndState::OnEnter();
    AdvanceLevel();
    // Skin progress joins here with the shop.
    const auto& session = GameCoreDataModel ? GameCoreDataModel->LastSessionData() : nullptr;
    // Begin gets the level number as it stands after AdvanceLevel, but the board place from before
    // CalculatePoints. Moving this block below the board update would lose the starting place.
    if (m_report)
        m_report->Begin(User ? User->Data().CurrentLevelNumber : 0, session,
                        m_leaderBoardData ? m_leaderBoardData->PlayerPlace() : 0);
    // WinPoints is static and has to be set before CalculatePoints is called. A negative count is
    // raised to zero: 7 coins give 7 points, -1 gives 0.
    if (m_leaderBoard) {
        // The board's points for a win are the coins picked up in the level.
        Board::LeaderBoardProvider::WinPoints = std::max(Gameplay::Coins::LevelCoinsCounter::CoinsCount, 0);
        m_leaderBoard->CalculatePoints();
    }
    // The count is saved at once, and the save's result is ignored so that a failure does not hold
    // up the result screen.
    if (m_additionalUserData) {
        m_additionalUserData->Data().UserWinCount += 1;
        (void)m_additionalUserData->Save();
    }
    m_services.HidePanelIfShown<GamePanel>();
    HideOrPreloadLevels();
    auto data = std::make_shared<ResultPanelData>();
    data->Args = session;
    m_services.ShowPanelIfHidden<ResultPanel>(std::move(data));
    OnTrackEvent();
    if (CompleteListener && User) CompleteListener->OnLevelComplete(User->Data().CurrentLevelNumber);
}

// The result panel is hidden here rather than in OnReturnToMenu, so every way out of the state
// removes it.
void CustomLevelCompleteState::OnExit() {
    m_services.Interstitial("after_result_screen");
    m_services.HidePanelIfShown<ResultPanel>();
    LevelCompleteState::OnExit();
}

void CustomLevelCompleteState::OnReturnToMenu() {
    FoldThen(m_services, FoldPanelMaterial::Blue, *this, [this] { Trigger("OnMenu"); });
}

void CustomLevelCompleteState::OnTrackEvent() {
    if (!Analytics) return;
    // "coins_earned" is the configured reward, not the coins picked up: with a reward of 20 and 7
    // coins collected it reports 20, while the board gets 7 points. A missing user or config
    // reports 0.
    AnalyticsParameters parameters{{"attempts_count", User ? User->Data().AttemptsCount : 0},
                                   {"coins_earned", m_gameConfig ? m_gameConfig->WinReward() : 0}};
    Analytics->CustomEvent("game_complete_level", &parameters, AnalyticsType::Default, true);
}

// ---- level fail ----

void CustomLevelFailState::Inject(Engine::DI::Container& container) {
    // Inject, OnEnter and OnExit call LevelEndState and bypass LevelFailState, so anything added
    // to those methods in the direct parent will not run here.
    LevelEndState::Inject(container);
    m_services.Resolve(container);
}

void CustomLevelFailState::PreConfigurateSessionData(SessionArgs& sessionData) { sessionData.IsWin = false; }

void CustomLevelFailState::OnEnter() {
    LevelEndState::OnEnter();
    m_services.HidePanelIfShown<GamePanel>();
    m_services.ShowPanelIfHidden<DefeatPanel>();
    OnTrackEvent();
}

void CustomLevelFailState::OnExit() {
    m_services.Interstitial("after_fail_level");
    m_services.HidePanelIfShown<DefeatPanel>();
    LevelEndState::OnExit();
}

// The panel goes before the red cover starts; the hide in OnExit then finds nothing shown and does
// nothing.
void CustomLevelFailState::OnReturnToMenu() {
    m_services.HidePanelIfShown<DefeatPanel>();
    FoldThen(m_services, FoldPanelMaterial::Red, *this, [this] { Trigger("OnMenu"); });
}

void CustomLevelFailState::OnTrackEvent() {
    if (!Analytics) return;
    AnalyticsParameters parameters{{"attempts_count", User ? User->Data().AttemptsCount : 0}};
    Analytics->CustomEvent("game_fail_level", &parameters, AnalyticsType::Default, true);
}

// ---- revive ----

void ReviveState::Inject(Engine::DI::Container& container) {
    BaseGameState::Inject(container);
    m_services.Resolve(container);
}

void ReviveState::OnEnter() {
    // Connected before ReviveLevel so that a fail raised by the revive itself is caught too.
    if (LevelResult)
        m_failConnection = LevelResult->OnLevelFailEvent().Add(
            [] { Engine::Log::Warning("A level fail during the revive is dropped: play has not started again"); });
    if (Gameplay::CustomLevelView* view = m_services.LevelView()) view->ReviveLevel();
    else Engine::Log::Warning("No level is shown to revive; play goes on with the level the loader shows");
    // Sent even when no level could be revived, so the flow cannot get stuck here. It stays last
    // because it may leave the state, which ends the connection in OnExit.
    Trigger("OnNext");
}

void ReviveState::OnExit() { m_failConnection.Disconnect(); }

}  // namespace Movra::GameCore::Gameplay::States

namespace Game::Flow {

void RegisterFlowStates() {
    using namespace Movra::GameCore::Gameplay::States;
    Movra::GameCore::RegisterGameCoreTypes();
    auto& registry = Engine::StateMachineBehaviourRegistry::Global();
    // The typed null pointer only lets the compiler deduce T and is never dereferenced. The
    // Contains test keeps an earlier registration under the same name and makes repeated calls
    // harmless.
    auto add = [&registry]<typename T>(const char* name, T*) {
        if (!registry.Contains(name)) registry.Register<T>(name);
    };
    add("CustomLoadingState", static_cast<CustomLoadingState*>(nullptr));
    add("CustomMenuState", static_cast<CustomMenuState*>(nullptr));
    add("CustomLevelStartState", static_cast<CustomLevelStartState*>(nullptr));
    add("CustomSubLevelStartState", static_cast<CustomSubLevelStartState*>(nullptr));
    add("CustomLevelCompleteState", static_cast<CustomLevelCompleteState*>(nullptr));
    add("CustomLevelFailState", static_cast<CustomLevelFailState*>(nullptr));
    add("ReviveState", static_cast<ReviveState*>(nullptr));
}

}  // namespace Game::Flow
