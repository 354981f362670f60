#pragma once

#include "engine/core/Lifetime.h"

#include <string>

#include "engine/core/Event.h"
#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Gameplay {
class LevelInfo;
}

namespace Movra::GameCore::Gameplay::States {

// The level is played here. Entering listens to level fail and shows the
// target sub-level (reshow false, so a level already shown is handed over as
// it is). The first complete or fail of a visit moves on: a complete counts
// the sub-level and lowers "sublevels" ("OnLevelComplete"), a fail triggers
// "OnLevelFail". A later one in the same visit is a fault of its sender
// (with "sublevels" at -1 no transition would match): it is logged and dropped.
class SubLevelStartState : public BaseGameState {
protected:
    void OnEnter() override;
    void OnExit() override;
    void OnLevelComplete() override;

    virtual void LoadLevel();
    virtual void OnLevelShowed(LevelInfo* levelInfo) { (void)levelInfo; }
    virtual void OnLevelFail();

    // Whether this visit has already ended with a complete or a fail.
    bool VisitEnded() const { return m_visitEnded; }

private:
    bool TryEndVisit(const char* what);

    Engine::Connection m_failConnection;
    bool m_visitEnded = false;
    Engine::Lifetime m_life;
    unsigned m_visit = 0;
};

}  // namespace Movra::GameCore::Gameplay::States
