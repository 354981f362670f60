#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "game/level/BaseLevelComponent.h"
#include "game/level/Coins/CoinItem.h"

namespace Engine::Platform {
class IHaptics;
}

namespace Movra::GameCore::Gameplay::Coins {

// Counts the level's coins as they are picked up, each with a medium haptic.
class CoinsController final : public BaseLevelComponent {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Coins.CoinsController"; }

    std::vector<Engine::Ref<CoinItem>> coinItems;

    void Inject(Engine::DI::Container& container) override;
    void Initialize() override;
    void Validate() override;
    void DeInitialize() override;
    void CheckAuthoring(std::vector<std::string>& problems) const override;

protected:
    void OnDestroy() override;

private:
    void Coin_OnPickedUp(CoinItem* coin);

    std::shared_ptr<Engine::Platform::IHaptics> haptics;  // none bound: no haptic
};

}  // namespace Movra::GameCore::Gameplay::Coins
