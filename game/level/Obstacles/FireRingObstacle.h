#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"
#include "game/level/Obstacles/BaseObstacle.h"
#include "game/level/Obstacles/FireRingSuccessTrigger.h"

namespace Engine {
class TemplateAsset;
}
namespace Effects {
class IVfxController;
}

namespace Movra::GameCore::Gameplay::Obstacles {

// A burning ring: touching it pushes the hero once (along `forceDirection`,
// the ring's local space) and sets the touching limb on fire; going through
// without touching it plays the success effect.
class FireRingObstacle final : public BaseObstacle {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.FireRingObstacle"; }

    float pushForce = 10.0f;
    Engine::ForceMode forceMode = Engine::ForceMode::Impulse;
    Engine::Vector3 forceDirection{0.0f, 0.0f, -1.0f};
    Engine::Ref<FireRingSuccessTrigger> fireRingSuccessTrigger;
    Engine::Ref<Engine::ParticleSystem> successParticle;          // may be absent
    Engine::AssetRef<Engine::TemplateAsset> playerTorchEffect;  // flames put on the touching limb

    bool Collided() const { return collided; }

    void Inject(Engine::DI::Container& container) override;
    void Init() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

protected:
    void OnDestroy() override;

private:
    void OnSuccessTriggered(Engine::Collider& other);
    void AttachTorch(Engine::GameObject& limb);

    std::shared_ptr<Effects::IVfxController> vfxController;  // none bound: no effect
    std::shared_ptr<Engine::TemplateAsset> m_torch;
    bool collided = false;
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
