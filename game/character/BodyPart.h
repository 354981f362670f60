#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class Rigidbody;
}

namespace Game::Character {

// A limb that takes its share of the jump impulse while it touches something.
// Its contact flag follows the same rules as CollisionChecker's.
class BodyPart final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.BodyPart"; }

    // Multiplier of the jump force for this limb.
    float forceCeff = 1.0f;

    bool IsCollision() const { return isCollision; }
    // An impulse of force x forceCeff x the limb's mass on its own rigid body
    // (nothing when the object has none).
    void AddForce(const Engine::Vector3& force);

    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionExit(const Engine::Collision& collision) override;

protected:
    void Start() override;

private:
    Engine::Rigidbody* Body();

    bool isCollision = false;
    Engine::Ref<Engine::Rigidbody> rb;
};

}  // namespace Game::Character
