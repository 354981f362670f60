/*
 * Plays the configured effect at the first contact point of a hit, with a cooldown measured from
 * the last accepted hit.
 */
#include "game/level/Obstacles/ObstacleCollisionEffectHandler.h"

#include "engine/di/Container.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/effects/IVfxController.h"
#include "engine/core/Time.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void ObstacleCollisionEffectHandler::Inject(Engine::DI::Container& container) {
    vfxController = container.TryResolve<Effects::IVfxController>();
}

void ObstacleCollisionEffectHandler::OnCollisionEnter(const Engine::Collision& collision) {
    const double now = Engine::Time::Now();
    if (now - lastHitTime < cooldown) return;
    // The time is stored before the effect is tried, so a hit without contacts or without a
    // controller also uses up the cooldown.
    lastHitTime = now;
    if (vfxController && collision.contactCount > 0) vfxController->Play(vfxType, collision.GetContact(0).point);
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
