/*
 * Looks up the rig on the module's own object when it awakes; if there is none it logs an error
 * and Rig() stays null.
 */
#include "game/character/RagdollModule.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/character/ActiveRagdoll.h"

namespace ActiveRagdoll {

void Module::Awake() {
    _activeRagdoll = GetGameObject()->GetComponent<ActiveRagdoll>();
    if (!_activeRagdoll)
        Engine::Log::Error("{} on '{}' has no ActiveRagdoll on its object", TypeName(), GetGameObject()->Name());
}

}  // namespace ActiveRagdoll
