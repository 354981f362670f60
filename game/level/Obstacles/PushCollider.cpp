/*
 * Gives the hero a single push when a collision comes from an object under a player controller;
 * other objects leave the push unused. The direction runs from this collider to the hero's hips,
 * with a sideways part added.
 */
#include "game/level/Obstacles/PushCollider.h"

#include "engine/scene/GameObject.h"
#include "game/level/IPlayerController.h"

namespace Movra::GameCore::Gameplay::Obstacles {

Engine::Vector3 PushCollider::PushDirection(const Engine::Vector3& torso, const Engine::Vector3& collider) {
    const Engine::Vector3 offset = torso - collider;
    const float length = glm::length(offset);
    // A torso exactly at the collider's position has no "away": the push is sideways only.
    const Engine::Vector3 away = length > 1e-6f ? offset / length : Engine::Vector3(0.0f);
    const float side = collider.x > torso.x ? -1.0f : 1.0f;
    // The sum is not normalized: a torso straight ahead at +z gives (1, 0, 1), and one directly to
    // the +x side gives (2, 0, 0), twice the push.
    return Engine::Vector3(away.x + side, away.y, away.z);
}

void PushCollider::OnCollisionEnter(const Engine::Collision& collision) {
    if (collided || !collision.gameObject) return;
    IPlayerController* hero = collision.gameObject->GetComponentInParent<IPlayerController>();
    if (!hero) return;
    collided = true;
    hero->Push(PushDirection(hero->HipsPosition(), GetTransform()->Position()) * pushForce, forceMode);
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
