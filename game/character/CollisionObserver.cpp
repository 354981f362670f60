/*
 * Passes each contact entry of the object on to the CollisionEnter listeners, skipping the call
 * when there are none.
 */
#include "game/character/CollisionObserver.h"

#include "engine/scene/ComponentRegistry.h"

namespace Common {

RAGFLIP_COMPONENT(CollisionObserver, "Common.CollisionObserver");

void CollisionObserver::OnCollisionEnter(const Engine::Collision& collision) {
    if (!CollisionEnter.Empty()) CollisionEnter.Invoke(collision);
}

}  // namespace Common
