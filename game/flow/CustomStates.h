#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "framework/gamecore/States/BaseGameState.h"
#include "framework/gamecore/States/LevelEndStates.h"
#include "framework/gamecore/States/LevelStartState.h"
#include "framework/gamecore/States/LoadingState.h"
#include "framework/gamecore/States/MenuState.h"
#include "framework/gamecore/States/SubLevelStartState.h"
#include "framework/ui/UIPanelData.h"

namespace Modules::Core::Modules::Scripts::Model::GameData {
class GameDataModel;
}
namespace PlayerData {
class AdditionalUserData;
}
namespace Movra::Ads {
class IAds;
}
namespace Movra::UI {
class UIManager;
}
namespace Game::UI::Panels::Fold {
class FoldPanelController;
enum class FoldPanelMaterial : int;
}  // namespace Game::UI::Panels::Fold

namespace Movra::GameCore::Main {
class CustomGameConfig;
}
namespace Game::UI::Widgets::Leaderboard {
class LeaderBoardProvider;
}
namespace Game::UI::Widgets::Leaderboard::Data {
class LeaderBoardData;
}
namespace Game::Meta {
class ResultScreenReport;
}

// The game's states of the game state machine. Panels are shown with the
// container that injected the state (the game core's), so they reach its hub.
namespace Movra::GameCore::Gameplay {
class CustomLevelView;
class IAdsDisplayController;
}  // namespace Movra::GameCore::Gameplay

namespace Movra::GameCore::Gameplay::States {

// The services the game's states share beyond those of BaseGameState.
struct GameStateServices {
    void Resolve(Engine::DI::Container& container);

    Engine::DI::Container* container = nullptr;
    std::shared_ptr<Movra::UI::UIManager> uiManager;
    std::shared_ptr<Game::UI::Panels::Fold::FoldPanelController> fold;
    std::shared_ptr<IAdsDisplayController> adsDisplay;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::GameData::GameDataModel> gameData;

    // The level view now shown, or null.
    Gameplay::CustomLevelView* LevelView() const;
    void Interstitial(const char* placement) const;
    template <typename Panel>
    void ShowPanelIfHidden(std::shared_ptr<Movra::UI::UIPanelData> data = {}) const;
    template <typename Panel>
    void HidePanelIfShown() const;
};

// The framework loading state with the game's target level, 30 frames per
// second, the interstitial timer cleared, and "game_complete_load" always sent.
class CustomLoadingState : public LoadingState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    std::string TargetLevelId() const override;
    void OnTrackEvent() override;

private:
    std::shared_ptr<::Movra::Ads::IAds> m_ads;
};

// The menu panel over the game's target level, rebuilt from its asset at each visit.
class CustomMenuState : public MenuState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void ShowMenuPanel(bool levelCompleted) override;
    void HideMenuPanel() override;
    bool CameFromLevelComplete() const override;
    std::string TargetLevelId() const override;
    bool ReshowLevel() const override { return true; }

private:
    GameStateServices m_services;
};

// The framework level start with "game_start_level" always sent.
class CustomLevelStartState : public LevelStartState {
protected:
    void OnTrackEvent() override;
};

// Play: the target sub-level is shown if it is not already (a further
// sub-level, or a level the menu never got to build) and started once it is
// there; the game panel shows meanwhile. Return to menu and restart (which
// also asks for an interstitial) cover the screen, hide the level and go to
// the menu; a cover that ends after the state has been left only uncovers.
class CustomSubLevelStartState : public SubLevelStartState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    void OnLevelShowed(LevelInfo* levelInfo) override;
    void OnLevelRestart() override;
    void OnReturnToMenu() override;

private:
    GameStateServices m_services;
};

// A win: the level moves on, the board takes the level's coins as points,
// the win is counted, the game panel goes, the next level preloads, the
// result panel shows the session's widgets and "game_complete_level" carries
// the attempts and the win reward. Leaving asks for an interstitial,
// hides the result panel and the level. Return to menu covers the screen first.
class CustomLevelCompleteState : public LevelCompleteState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    void OnExit() override;
    void OnReturnToMenu() override;
    void OnTrackEvent() override;

private:
    GameStateServices m_services;
    std::shared_ptr<PlayerData::AdditionalUserData> m_additionalUserData;
    std::shared_ptr<Main::CustomGameConfig> m_gameConfig;
    std::shared_ptr<Game::UI::Widgets::Leaderboard::LeaderBoardProvider> m_leaderBoard;
    std::shared_ptr<Game::UI::Widgets::Leaderboard::Data::LeaderBoardData> m_leaderBoardData;
    std::shared_ptr<Game::Meta::ResultScreenReport> m_report;
};

// A loss: the defeat panel replaces the game panel and the level stays (a
// revive plays on in it; the menu rebuilds it). Restart (the revive) goes to
// the revive state and counts an attempt; return to menu and state complete
// ("OnNext") lead to the menu, the first behind a red cover.
class CustomLevelFailState : public LevelFailState {
public:
    void Inject(Engine::DI::Container& container) override;
    bool NeedHideLevelOnExit() const override { return false; }

protected:
    void OnEnter() override;
    void OnExit() override;
    void OnReturnToMenu() override;
    void PreConfigurateSessionData(SessionArgs& sessionData) override;
    void OnTrackEvent() override;

private:
    GameStateServices m_services;
};

// Revives the shown level in place (the hero at the last revive point
// passed, the triggers armed again) and goes back to play. A fail raised
// meanwhile is dropped with a warning: play has not started again.
class ReviveState : public BaseGameState {
public:
    void Inject(Engine::DI::Container& container) override;

protected:
    void OnEnter() override;
    void OnExit() override;

private:
    GameStateServices m_services;
    Engine::Connection m_failConnection;
};

}  // namespace Movra::GameCore::Gameplay::States

namespace Game::Flow {

// Makes the game's state behaviours known to the state machine asset (idempotent).
void RegisterFlowStates();

}  // namespace Game::Flow
