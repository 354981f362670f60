/*
 * Keeps a contact flag for one body part, set on entry and cleared on exit. Both callbacks ask
 * IsOwnBody first, so parting from one of the hero's own limbs cannot clear a flag set by the
 * ground.
 */
#include "game/character/CollisionChecker.h"

#include "engine/di/Container.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/character/ActiveRagdoll.h"

namespace Game::Character {

RAGFLIP_COMPONENT(CollisionChecker, "Game.Character.CollisionChecker")
    .Field("spawnDustWhenCollission", &CollisionChecker::spawnDustWhenCollission);

void CollisionChecker::Inject(Engine::DI::Container& container) {
    vfxController = container.TryResolve<Effects::IVfxController>();
}

bool CollisionChecker::IsOwnBody(const Engine::Collision& collision) const {
    // Without a transform the other side cannot be placed in the hierarchy, so it counts as
    // foreign.
    if (!collision.transform) return false;
    // Cached once found; with no rig above the sensor, the search repeats and each contact counts
    // as foreign.
    if (!m_rig) m_rig = GetGameObject()->GetComponentInParent<ActiveRagdoll::ActiveRagdoll>();
    return m_rig && collision.transform->IsChildOf(m_rig->GetTransform());
}

void CollisionChecker::OnCollisionEnter(const Engine::Collision& collision) {
    if (IsOwnBody(collision)) return;
    isCollision = true;
    // Comes after the flag is set, so missing dust never affects contact. The count check ensures
    // that GetContact(0) exists.
    if (!spawnDustWhenCollission || !vfxController || collision.contactCount <= 0) return;
    vfxController->Play(Effects::VfxType::CollisionDust, collision.GetContact(0).point,
                        GetTransform()->Rotation());
}

void CollisionChecker::OnCollisionExit(const Engine::Collision& collision) {
    if (!IsOwnBody(collision)) isCollision = false;
}

}  // namespace Game::Character
