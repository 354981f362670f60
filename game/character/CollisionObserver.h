#pragma once

#include "engine/core/Event.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace Common {

// Forwards the contact entries of its object to whoever listens. The record
// is valid only during the handler.
class CollisionObserver final : public Engine::Component {
public:
    std::string TypeName() const override { return "Common.CollisionObserver"; }

    Engine::Event<const Engine::Collision&> CollisionEnter;

    void OnCollisionEnter(const Engine::Collision& collision) override;
};

}  // namespace Common
