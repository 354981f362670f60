#pragma once

#include <string>

#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Gameplay::States {

class LevelCompleteState;

// The menu: shows the menu panel (told whether a level was just won) and,
// when ShowLevelOnMenu, the target level behind it; the start control (state
// complete) moves on with "OnNext". With ShowMenu false it moves on at once.
// The framework has no menu panel of its own: a game shows its panel in
// ShowMenuPanel / HideMenuPanel.
class MenuState : public BaseGameState {
protected:
    void OnEnter() override;
    void OnExit() override;
    void OnStateComplete() override { Trigger("OnNext"); }

    virtual void ShowMenuPanel(bool levelCompleted) { (void)levelCompleted; }
    virtual void HideMenuPanel() {}
    // Whether the state just left is the won-level state.
    virtual bool CameFromLevelComplete() const;
    // Whether the menu rebuilds the level from its asset at each visit.
    virtual bool ReshowLevel() const { return false; }
};

}  // namespace Movra::GameCore::Gameplay::States
