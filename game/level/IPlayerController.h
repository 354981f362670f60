#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace Movra::GameCore::Gameplay {

// The hero as the level's pieces drive it. The hero's controller implements
// it on a component of the hero's root, so a touching body finds its hero
// with GetComponentInParent<IPlayerController>().
class IPlayerController {
public:
    virtual ~IPlayerController() = default;

    // false: the physical torso turns kinematic (the hero waits); true: it is simulated.
    virtual void EnablePhysics(bool enable) = 0;
    // The hero touches something now.
    virtual bool IsCollision() const = 0;
    // Raised with the new contact state whenever it changes.
    virtual Engine::Event<bool>& CollisionStateChanged() = 0;
    // Stands the hero up where it is (after the finish).
    virtual void StabilizeAfterFinish() = 0;
    // Moves the hero to the finale's start and readies it for the bounces.
    virtual void PrepareTrampoline(const Engine::Vector3& startPosition) = 0;
    // An obstacle hit: fails the level unless failing was switched off, and
    // applies `pushForce` to the physical torso in `forceMode`.
    virtual void Push(const Engine::Vector3& pushForce, Engine::ForceMode forceMode) = 0;
    // World position of the physical torso's rigid body.
    virtual Engine::Vector3 HipsPosition() const = 0;

    template <typename T, typename Member>
    void SubscribeOnCollision(T* object, Member member) {
        CollisionStateChanged().Add(object, member);
    }
    template <typename T, typename Member>
    void UnubscribeOnCollision(T* object, Member member) {
        CollisionStateChanged().Remove(object, member);
    }
};

}  // namespace Movra::GameCore::Gameplay
