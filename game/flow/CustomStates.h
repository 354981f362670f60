#pragma once

#include <string>

#include "framework/gamecore/States/BaseGameState.h"
#include "framework/gamecore/States/LoadingState.h"

// The game's states of the game state machine. Each has the hooks of its
// base; their work in the flow (menu panel, level start, play, results)
// comes with the level flow. The loading state already loads the first level.
namespace Movra::GameCore::Gameplay::States {

// The framework loading state with the game's target level, 30 frames per
// second, and "game_complete_load" always sent.
class CustomLoadingState : public LoadingState {
protected:
    void OnEnter() override;
    std::string TargetLevelId() const override;
    void OnTrackEvent() override;
};

class CustomMenuState : public BaseGameState {};
class CustomLevelStartState : public BaseGameState {};
class CustomSubLevelStartState : public BaseGameState {};
class CustomLevelCompleteState : public BaseGameState {};
class CustomLevelFailState : public BaseGameState {};
class ReviveState : public BaseGameState {};

}  // namespace Movra::GameCore::Gameplay::States

namespace Game::Flow {

// Makes the game's state behaviours known to the state machine asset (idempotent).
void RegisterFlowStates();

}  // namespace Game::Flow
