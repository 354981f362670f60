#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace ActiveRagdoll {

class ActiveRagdoll;

// Base of the rig's modules: they work on the rig of their own object.
class Module : public Engine::Component {
public:
    ActiveRagdoll* Rig() const { return _activeRagdoll.Get(); }

protected:
    // Finds the rig; modules that override it call it first.
    void Awake() override;

    Engine::Ref<ActiveRagdoll> _activeRagdoll;
};

}  // namespace ActiveRagdoll
