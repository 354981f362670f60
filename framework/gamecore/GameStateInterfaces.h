#pragma once

#include "engine/core/Event.h"

namespace Movra::GameCore::Gameplay::States {
class BaseGameState;
}

namespace Movra::GameCore::Gameplay {

// The five sources of game-state events and the state listener; in the game
// all of them are the one StateManagerProxy. Subscribe and unsubscribe
// through the events; the On...() operations raise them.

class IStateComplete {
public:
    virtual ~IStateComplete() = default;
    virtual Engine::Event<>& OnStateCompleteEvent() = 0;
    virtual void OnStateComplete() = 0;
};

class ILevelResult {
public:
    virtual ~ILevelResult() = default;
    virtual Engine::Event<>& OnLevelCompleteEvent() = 0;
    virtual Engine::Event<>& OnLevelRestartEvent() = 0;
    virtual Engine::Event<>& OnLevelFailEvent() = 0;
    virtual void OnLevelComplete() = 0;
    virtual void OnLevelRestart() = 0;
    virtual void OnLevelFail() = 0;
};

class ILevelExit {
public:
    virtual ~ILevelExit() = default;
    virtual Engine::Event<>& OnReturnToMenuEvent() = 0;
    virtual void OnReturnToMenu() = 0;
};

class IGameState {
public:
    virtual ~IGameState() = default;
    virtual States::BaseGameState* CurrentState() const = 0;
    virtual States::BaseGameState* PreviewState() const = 0;
};

class IGameStateListener {
public:
    virtual ~IGameStateListener() = default;
    virtual void OnStateEnter(States::BaseGameState& state) = 0;
    virtual void OnStateExit(States::BaseGameState& state) = 0;
};

// Whether the loading state has been left (set once, never cleared).
class ILoadingState {
public:
    virtual ~ILoadingState() = default;
    virtual bool IsComplete() const = 0;
};

// Told the number of each level just won (optional).
class ILevelCompleteListener {
public:
    virtual ~ILevelCompleteListener() = default;
    virtual void OnLevelComplete(int levelNumber) = 0;
};

}  // namespace Movra::GameCore::Gameplay
