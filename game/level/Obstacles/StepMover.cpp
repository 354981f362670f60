/*
 * Places or turns a node through its rigid body when that body is kinematic and active, and
 * through its transform otherwise. Callers pass a world position but a local rotation.
 */
#include "game/level/Obstacles/StepMover.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void MoveForStep(Engine::GameObject& node, const Engine::Vector3& worldPosition) {
    Engine::Rigidbody* body = node.GetComponent<Engine::Rigidbody>();
    if (body && body->IsKinematic() && body->IsActiveAndEnabled()) body->MovePosition(worldPosition);
    else node.GetTransform()->SetPosition(worldPosition);
}

void RotateForStep(Engine::GameObject& node, const Engine::Quaternion& localRotation) {
    Engine::Transform* transform = node.GetTransform();
    Engine::Rigidbody* body = node.GetComponent<Engine::Rigidbody>();
    if (body && body->IsKinematic() && body->IsActiveAndEnabled()) {
        const Engine::Transform* parent = transform->Parent();
        // The body turns in world space, so the parent's world rotation is applied in front of the
        // local one; without a parent the two are the same.
        body->MoveRotation(parent ? parent->Rotation() * localRotation : localRotation);
    } else {
        transform->SetLocalRotation(localRotation);
    }
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
