#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Movra::GameCore::Gameplay {

// A trigger volume of the level that tells its listeners it was entered.
// The physics layers decide what can enter it (level triggers meet only the
// hero's layer).
class BaseTrigger : public Engine::Component {
public:
    Engine::Event<> OnTriggered;

protected:
    void Triggered() { OnTriggered.Invoke(); }
};

// Fails the level when the hero falls into it; every entry is reported.
class DeathTrigger final : public BaseTrigger {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.DeathTrigger"; }
    void OnTriggerEnter(Engine::Collider& other) override;
};

// The finish line; every entry is reported.
class FinishTrigger final : public BaseTrigger {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.FinishTrigger"; }
    void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Movra::GameCore::Gameplay
