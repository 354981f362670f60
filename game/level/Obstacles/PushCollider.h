#pragma once

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// Knocks the hero off the course once: away from the collider and always
// sideways (toward +x when the hero is level with it or to its right).
class PushCollider final : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.PushCollider"; }

    float pushForce = 10.0f;
    Engine::ForceMode forceMode = Engine::ForceMode::Impulse;

    bool Collided() const { return collided; }
    // The push for a torso at `torso` from a collider at `collider` (before pushForce).
    static Engine::Vector3 PushDirection(const Engine::Vector3& torso, const Engine::Vector3& collider);

    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    bool collided = false;
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
