#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "game/effects/IVfxController.h"

namespace ActiveRagdoll {
class ActiveRagdoll;
}

namespace Game::Character {

// A contact sensor on one body part. Entering any contact sets the flag and
// leaving any contact clears it: there is no counting, so leaving one of two
// simultaneous contacts reads as no contact until the next entry. Touches of
// the hero's own limbs (hands on the thighs, a tucked flip) are not contacts.
class CollisionChecker final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.CollisionChecker"; }

    // Plays the dust effect at the first contact point of each entry.
    bool spawnDustWhenCollission = false;

    bool IsCollision() const { return isCollision; }

    void Inject(Engine::DI::Container& container) override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionExit(const Engine::Collision& collision) override;

private:
    bool IsOwnBody(const Engine::Collision& collision) const;

    mutable ActiveRagdoll::ActiveRagdoll* m_rig = nullptr;  // the hero this sensor is on, found at the first contact
    std::shared_ptr<Effects::IVfxController> vfxController;  // none bound: no dust
    bool isCollision = false;
};

}  // namespace Game::Character
