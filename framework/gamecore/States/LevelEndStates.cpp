/*
 * Runs what follows a won or lost level: filling the session record, announcing it, updating
 * progress and opening the results. Both outcomes share the base entry, which writes the outcome
 * into the record and fires it, and then add their own steps. The won path moves the level index
 * on at entry and takes it back on a restart. The lost path counts down the animator's "restarts"
 * integer, which LevelStartState fills.
 */
#include "framework/gamecore/States/LevelEndStates.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/SignalBus.h"
#include "framework/data/User.h"
#include "framework/gamecore/DataModel.h"
#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/IGameCore.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/Levels/UserExtension.h"
#include "framework/gamecore/SessionArgs.h"

namespace Movra::GameCore::Gameplay::States {

using Core::Analytics::AnalyticsParameters;
using Core::Analytics::AnalyticsType;

void LevelEndState::Inject(Engine::DI::Container& container) {
    BaseGameState::Inject(container);
    // A plain pointer to the container's own bus, so the container must outlive this state's use
    // of it.
    Signals = &container.Signals();
    Analytics = container.TryResolve<Core::Analytics::IAnalytics>();
    m_analyticsConfig = container.TryResolve<Main::GameCoreAnalyticsConfig>();
    GameCore = container.TryResolve<Main::IGameCore>();
    CompleteListener = container.TryResolve<ILevelCompleteListener>();
}

void LevelEndState::OnEnter() {
    if (!GameCoreDataModel) return;
    const std::shared_ptr<SessionArgs>& session = GameCoreDataModel->LastSessionData();
    // Runs before Fire, so signal handlers already find the outcome in the record.
    PreConfigurateSessionData(*session);
    if (Signals) (void)Signals->Fire(*session);
}

void LevelEndState::OnExit() {
    if (NeedHideLevelOnExit())
        if (Gameplay::LevelLoader* loader = LevelLoader.Get()) (void)loader->TryHideCurrentLevel();
}

void LevelCompleteState::PreConfigurateSessionData(SessionArgs& sessionData) { sessionData.IsWin = true; }

// CurrentLevelNumber is left alone here: a level started at index 4 has number 5, and after the
// win the index is 5 while the number still names the level just won.
void LevelCompleteState::AdvanceLevel() {
    if (!User) return;
    auto& data = User->Data();
    data.CurrentLevelIndex.SetValue(data.CurrentLevelIndex.Value() + 1);
    data.CurrentSubLevel.SetValue(0);
    (void)User->Save();
}

void LevelCompleteState::HideOrPreloadLevels() {
    Gameplay::LevelLoader* loader = LevelLoader.Get();
    if (!loader || !GameConfig) return;
    if (GameConfig->UnloadLevelBeforeResult) (void)loader->TryHideCurrentLevel();
    // AdvanceLevel has already run, so the target id belongs to the next level's first sub-level,
    // not to the won one.
    if (GameConfig->LevelPreLoads && User) loader->Load(Levels::UserExtension::GetTargetLevelId(*User, *GameConfig), {});
}

void LevelCompleteState::OnEnter() {
    // The base entry comes first, so the result signal goes out while the user's index still
    // points at the won level. AdvanceLevel must in turn precede the preload.
    LevelEndState::OnEnter();
    AdvanceLevel();
    HideOrPreloadLevels();
    OnTrackEvent();
    if (CompleteListener && User) CompleteListener->OnLevelComplete(User->Data().CurrentLevelNumber);
    if (GameConfig && GameConfig->ShowResultScreen) {
        if (GameCore && GameCoreDataModel) GameCore->ShowResult(GameCoreDataModel->LastSessionData());
        else Engine::Log::Warning("No game core to show the result screen; the menu follows");
        if (GameCore) return;
    }
    // Called directly rather than through the hub, so just this state's own handler runs and sets
    // the menu trigger.
    OnReturnToMenu();
}

void LevelCompleteState::OnLevelRestart() {
    if (User) {
        auto& data = User->Data();
        // Undoes AdvanceLevel: index 5 after the win goes back to 4. The trigger below is the same
        // as for going on, so the lowered index is what brings the won level back.
        data.CurrentLevelIndex.SetValue(data.CurrentLevelIndex.Value() - 1);
        data.AttemptsLevel -= 1;
        data.AttemptsCount = 1;
        (void)User->Save();
    }
    Trigger("OnNext");
}

void LevelCompleteState::OnTrackEvent() {
    // Without an analytics config the event is still sent; a config can turn it off with its flag.
    if (!Analytics || (m_analyticsConfig && !m_analyticsConfig->SendEventCompleteLevel)) return;
    AnalyticsParameters parameters{{"attempts_count", User ? User->Data().AttemptsCount : 0}};
    Analytics->CustomEvent("game_complete_level", &parameters, AnalyticsType::Default, true);
}

void LevelFailState::PreConfigurateSessionData(SessionArgs& sessionData) {
    sessionData.IsWin = false;
    Engine::Animator* machine = StateMachine();
    sessionData.RestartsCount = machine ? machine->GetInteger("restarts") : 0;
}

void LevelFailState::OnEnter() {
    LevelEndState::OnEnter();
    if (GameConfig && GameConfig->ShowResultScreen && GameCore && GameCoreDataModel)
        GameCore->ShowResult(GameCoreDataModel->LastSessionData());
    const int restarts = GameCoreDataModel ? GameCoreDataModel->LastSessionData()->RestartsCount : 0;
    if (restarts <= 0) {
        OnTrackEvent();
    } else if (Engine::Animator* machine = StateMachine()) {
        // The session record keeps the count from before this step. A count of 2 stays 2 in the
        // record and becomes 1 in the animator; if no level start refills it, the next fail
        // records 1, and the one after records 0 and sends the event.
        machine->SetInteger("restarts", restarts - 1);
    }
}

void LevelFailState::OnLevelRestart() {
    Trigger("OnLevelRestart");
    if (User) User->IncAttemptsCount();
}

void LevelFailState::OnTrackEvent() {
    if (!Analytics || (m_analyticsConfig && !m_analyticsConfig->SendEventGameFail)) return;
    // The count still belongs to the failed attempt, since OnLevelRestart raises it later.
    AnalyticsParameters parameters{{"attempts_count", User ? User->Data().AttemptsCount : 0}};
    Analytics->CustomEvent("game_fail_level", &parameters, AnalyticsType::Default, true);
}

}  // namespace Movra::GameCore::Gameplay::States
