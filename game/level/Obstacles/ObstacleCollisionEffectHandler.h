#pragma once

#include <memory>

#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "game/effects/VfxType.h"

namespace Effects {
class IVfxController;
}

namespace Movra::GameCore::Gameplay::Obstacles {

// Plays an effect where something hits the obstacle, at most once per `cooldown` seconds.
class ObstacleCollisionEffectHandler final : public Engine::Component {
public:
    std::string TypeName() const override {
        return "Movra.GameCore.Gameplay.Obstacles.ObstacleCollisionEffectHandler";
    }

    float cooldown = 1.0f;
    Effects::VfxType vfxType = Effects::VfxType::CollisionObstacle;

    void Inject(Engine::DI::Container& container) override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    std::shared_ptr<Effects::IVfxController> vfxController;  // none bound: no effect
    double lastHitTime = Engine::Time::kNever;
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
