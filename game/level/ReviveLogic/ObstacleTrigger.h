#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/level/ReviveLogic/RevivePoint.h"

namespace Movra::GameCore::Gameplay::ReviveLogic {

// A volume over a platform top: the first entry makes its revive point the
// one a revive returns to. Later entries do nothing.
class ObstacleTrigger final : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.ReviveLogic.ObstacleTrigger"; }

    Engine::Ref<RevivePoint> targetPoint;
    Engine::Event<RevivePoint*> OnPlayerEntered;

    bool Triggered() const { return triggered; }
    void OnTriggerEnter(Engine::Collider& other) override;
    void CheckAuthoring(std::vector<std::string>& problems) const override;

private:
    bool triggered = false;
};

}  // namespace Movra::GameCore::Gameplay::ReviveLogic
