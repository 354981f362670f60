#pragma once

#include "engine/core/Lifetime.h"

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/scene/Object.h"
#include "framework/gamecore/GameStateInterfaces.h"

namespace Modules::Core::Modules::Scripts::Model::User {
class User;
}

namespace Movra::GameCore::Main {
class GameCoreConfig;
class DataModel;
}  // namespace Movra::GameCore::Main

namespace Movra::GameCore::Gameplay {
class LevelLoader;
}

namespace Movra::GameCore::Gameplay::States {

// The behaviour of one state of the game state machine. Entering runs, in
// order: the one-time OnInit, the subscriptions of OnStateComplete,
// OnLevelComplete, OnLevelRestart and OnReturnToMenu to the hub's events,
// IsOnState, OnEnter, the listener's OnStateEnter. Leaving runs the
// listener's OnStateExit, OnExit, clears IsOnState and unsubscribes in the
// reverse order. Level fail is not subscribed here: only the sub-level state
// listens to it, so a fail in any other state changes nothing. An evaluation
// that finds no transition clears the triggers still set before the state's
// per-frame hook: a trigger that led nowhere is not kept for a later state.
class BaseGameState : public Engine::StateMachineBehaviour {
public:
    ~BaseGameState() override;

    bool IsOnState() const { return m_isOnState; }
    // Remembered at the first entry.
    Engine::Animator* StateMachine() const { return m_stateMachine.Get(); }
    // Expires with the behaviour (the hub's current and previous state read null then).
    Engine::Lifetime::Watcher AliveToken() const { return m_life.Watch(); }

    void Inject(Engine::DI::Container& container) override;
    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) final;
    void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) final;
    void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& state, int layer) final;

protected:
    virtual void OnInit(Engine::Animator& stateMachine);
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate() {}
    virtual void OnStateComplete() {}
    virtual void OnLevelRestart() {}
    virtual void OnLevelComplete() {}
    virtual void OnReturnToMenu() {}

    // Sets a trigger on the owning machine (acted on at its next evaluation).
    void Trigger(const char* name);
    // The level the state works on: the profile's current one (empty without a
    // profile or configuration). A game may pick its own.
    virtual std::string TargetLevelId() const;

    std::shared_ptr<ILevelExit> m_levelExit;
    std::shared_ptr<IStateComplete> m_stateComplete;
    std::shared_ptr<ILevelResult> LevelResult;
    std::shared_ptr<IGameState> GameState;
    std::shared_ptr<Main::GameCoreConfig> GameConfig;
    std::shared_ptr<Main::DataModel> GameCoreDataModel;
    Engine::Ref<Gameplay::LevelLoader> LevelLoader;
    std::shared_ptr<::Modules::Core::Modules::Scripts::Model::User::User> User;
    std::shared_ptr<IGameStateListener> GameStateListener;

private:
    void Subscribe();
    void Unsubscribe();

    Engine::Ref<Engine::Animator> m_stateMachine;
    bool m_isOnState = false;
    bool m_initialized = false;
    Engine::Lifetime m_life;
};

}  // namespace Movra::GameCore::Gameplay::States
