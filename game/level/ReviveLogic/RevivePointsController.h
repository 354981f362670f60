#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "game/level/BaseLevelComponent.h"
#include "game/level/ReviveLogic/ObstacleTrigger.h"

namespace Movra::GameCore::Gameplay {
class ISkinController;
}

namespace Movra::GameCore::Gameplay::ReviveLogic {

// Remembers the revive point of the last obstacle trigger entered; a revive
// re-creates the hero there (at the start point before any).
class RevivePointsController final : public BaseLevelComponent {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.ReviveLogic.RevivePointsController"; }

    std::vector<Engine::Ref<ObstacleTrigger>> obstacleTriggers;

    RevivePoint* CurrentRevivePoint() const { return currentRevivePoint.Get(); }

    void Inject(Engine::DI::Container& container) override;
    void Initialize() override;
    void Validate() override;
    void DeInitialize() override;
    void Revive() override;
    void CheckAuthoring(std::vector<std::string>& problems) const override;

protected:
    void OnDestroy() override;

private:
    void OnPlayerEntered(RevivePoint* point);

    Engine::Ref<RevivePoint> currentRevivePoint;
    std::shared_ptr<ISkinController> skinController;
};

}  // namespace Movra::GameCore::Gameplay::ReviveLogic
