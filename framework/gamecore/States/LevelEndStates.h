#pragma once

#include <memory>

#include "framework/analytics/IAnalytics.h"
#include "framework/gamecore/States/BaseGameState.h"

namespace Engine::DI {
class SignalBus;
}
namespace Movra::GameCore::Main {
class GameCoreAnalyticsConfig;
class IGameCore;
}  // namespace Movra::GameCore::Main

namespace Movra::GameCore::Gameplay {
class SessionArgs;
class ILevelCompleteListener;
}  // namespace Movra::GameCore::Gameplay

namespace Movra::GameCore::Gameplay::States {

// The end of a level, won or lost: entering prepares the session record and
// fires it on the signal bus (the result fillers write their widget data);
// leaving hides the level unless NeedHideLevelOnExit says otherwise.
class LevelEndState : public BaseGameState {
public:
    void Inject(Engine::DI::Container& container) override;
    virtual bool NeedHideLevelOnExit() const { return true; }

protected:
    void OnEnter() override;
    void OnExit() override;
    virtual void PreConfigurateSessionData(SessionArgs& sessionData) = 0;
    virtual void OnTrackEvent() {}

    Engine::DI::SignalBus* Signals = nullptr;
    std::shared_ptr<Core::Analytics::IAnalytics> Analytics;
    std::shared_ptr<Main::GameCoreAnalyticsConfig> m_analyticsConfig;
    std::shared_ptr<Main::IGameCore> GameCore;
    std::shared_ptr<ILevelCompleteListener> CompleteListener;
};

// A won level: the level index moves on (saved), the level may be hidden
// before the results and the next one preloaded, "game_complete_level" is
// sent, the listener told; then the result screen opens (ShowResultScreen)
// or the menu follows at once. Return to menu: "OnMenu"; state complete:
// "OnNext" (the next level); restart: the won level once more, counted as
// its first attempt.
class LevelCompleteState : public LevelEndState {
protected:
    void OnEnter() override;
    void OnStateComplete() override { Trigger("OnNext"); }
    void OnLevelRestart() override;
    void OnReturnToMenu() override { Trigger("OnMenu"); }
    void PreConfigurateSessionData(SessionArgs& sessionData) override;
    void OnTrackEvent() override;
    // Steps 2, 7 and 8 of a win, shared with the game's state.
    void AdvanceLevel();
    void HideOrPreloadLevels();
};

// A lost level: the session record holds the automatic restarts left; the
// result screen opens when ShowResultScreen; "game_fail_level" is sent once
// no automatic restart remains, else one restart is used up. Return to menu:
// "OnMenu"; restart: "OnLevelRestart" and an attempt counted; state
// complete: "OnNext".
class LevelFailState : public LevelEndState {
protected:
    void OnEnter() override;
    void OnStateComplete() override { Trigger("OnNext"); }
    void OnLevelRestart() override;
    void OnReturnToMenu() override { Trigger("OnMenu"); }
    void PreConfigurateSessionData(SessionArgs& sessionData) override;
    void OnTrackEvent() override;
};

}  // namespace Movra::GameCore::Gameplay::States
