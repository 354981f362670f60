#include "game/character/CollisionChecker.h"

#include "engine/di/Container.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Game::Character {

RAGFLIP_COMPONENT(CollisionChecker, "Game.Character.CollisionChecker")
    .Field("spawnDustWhenCollission", &CollisionChecker::spawnDustWhenCollission);

void CollisionChecker::Inject(Engine::DI::Container& container) {
    vfxController = container.TryResolve<Effects::IVfxController>();
}

void CollisionChecker::OnCollisionEnter(const Engine::Collision& collision) {
    isCollision = true;
    if (!spawnDustWhenCollission || !vfxController || collision.contactCount <= 0) return;
    vfxController->Play(Effects::VfxType::CollisionDust, collision.GetContact(0).point,
                        GetTransform()->Rotation());
}

void CollisionChecker::OnCollisionExit(const Engine::Collision&) { isCollision = false; }

}  // namespace Game::Character
