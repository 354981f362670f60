#pragma once

#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// The volume inside a fire ring: tells the ring the hero went through, at
// most once per `cooldown` seconds of game time.
class FireRingSuccessTrigger final : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.FireRingSuccessTrigger"; }

    float cooldown = 5.0f;
    Engine::Event<Engine::Collider&> OnTriggered;

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    double lastTriggeredTime = Engine::Time::kNever;  // the first entry counts
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
