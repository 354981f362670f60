/*
 * Shows the menu panel and, if configured, the target level behind it, or completes at once when
 * ShowMenu is false. A missing GameConfig counts as ShowMenu on and ShowLevelOnMenu off.
 */
#include "framework/gamecore/States/MenuState.h"

#include "framework/gamecore/GameCoreConfig.h"
#include "framework/gamecore/LevelLoader.h"
#include "framework/gamecore/States/LevelEndStates.h"

namespace Movra::GameCore::Gameplay::States {

bool MenuState::CameFromLevelComplete() const {
    // A null previous state casts to null, so it reads as not won.
    return GameState && dynamic_cast<LevelCompleteState*>(GameState->PreviewState()) != nullptr;
}

void MenuState::OnEnter() {
    if (GameConfig && !GameConfig->ShowMenu) {
        OnStateComplete();
        return;
    }
    ShowMenuPanel(CameFromLevelComplete());
    if (GameConfig && GameConfig->ShowLevelOnMenu)
        if (Gameplay::LevelLoader* loader = LevelLoader.Get()) loader->Show(TargetLevelId(), {}, ReshowLevel());
}

void MenuState::OnExit() {
    // The same condition as in OnEnter, so a skipped menu gets no hide call.
    if (!GameConfig || GameConfig->ShowMenu) HideMenuPanel();
}

}  // namespace Movra::GameCore::Gameplay::States
