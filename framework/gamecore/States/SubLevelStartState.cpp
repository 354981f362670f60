/*
 * Runs one play of a sub-level per visit: entering subscribes to level fail and asks the loader
 * for the target, and the first complete or fail to pass TryEndVisit triggers the transition. The
 * visit number drops late loader answers, and m_visitEnded drops repeated results.
 */
#include "framework/gamecore/States/SubLevelStartState.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "framework/data/User.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/StateManagerProxy.h"

namespace Movra::GameCore::Gameplay::States {

void SubLevelStartState::OnEnter() {
    ++m_visit;
    m_visitEnded = false;
    if (LevelResult) m_failConnection = LevelResult->OnLevelFailEvent().Add([this] { OnLevelFail(); });
    LoadLevel();
}

void SubLevelStartState::OnExit() { m_failConnection.Disconnect(); }

void SubLevelStartState::LoadLevel() {
    Gameplay::LevelLoader* loader = LevelLoader.Get();
    if (!loader) return;
    // The answer may come after this visit (or the state) has ended: it is then for nobody.
    const Engine::Lifetime::Watcher alive = m_life.Watch();
    // After a re-entry IsOnState() is true again, so only the number exposes an old answer: asked
    // in visit 1 and answered in visit 2, it is dropped.
    const unsigned visit = m_visit;
    loader->Show(TargetLevelId(), [this, alive, visit](LevelInfo* level) {
        if (!alive.Alive() || !IsOnState() || visit != m_visit) return;
        OnLevelShowed(level);
    }, false);
}

bool SubLevelStartState::TryEndVisit(const char* what) {
    if (m_visitEnded) {
        Engine::Log::Warning("The level reported a {} after this play had ended; ignored", what);
        return false;
    }
    // Set before the caller triggers, so a result raised during the transition is already refused.
    m_visitEnded = true;
    return true;
}

void SubLevelStartState::OnLevelFail() {
    if (!TryEndVisit("fail")) return;
    Trigger("OnLevelFail");
}

void SubLevelStartState::OnLevelComplete() {
    if (!TryEndVisit("completion")) return;
    if (User) {
        auto& subLevel = User->Data().CurrentSubLevel;
        subLevel.SetValue(subLevel.Value() + 1);
    }
    // Lowered before the trigger, so the transition is chosen with the new count, for example 1
    // instead of 2.
    if (Engine::Animator* machine = StateMachine()) machine->SetInteger("sublevels", machine->GetInteger("sublevels") - 1);
    Trigger("OnLevelComplete");
}

}  // namespace Movra::GameCore::Gameplay::States
