#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "game/level/LevelTriggers.h"

namespace Movra::GameCore::Gameplay::Coins {

// A coin on the course: the first trigger entry picks it up (idle sparkle
// off, pick-up burst, "pickup" animation, OnPickedUp), and 1.5 s of game time
// later its renderers and colliders switch off. The delayed switch-off dies
// with the coin.
class CoinItem final : public BaseTrigger {
public:
    static constexpr float HideDelay = 1.5f;

    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Coins.CoinItem"; }

    std::string pickUpTrigger = "pickup";
    int32_t coinsCount = 1;
    std::vector<Engine::Ref<Engine::MeshRenderer>> renderers;
    std::vector<Engine::Ref<Engine::Collider>> colliders;
    Engine::Ref<Engine::Animator> animator;             // may be absent
    Engine::Ref<Engine::ParticleSystem> pickupParticle;  // may be absent
    Engine::Ref<Engine::ParticleSystem> idleParticle;    // may be absent

    Engine::Event<CoinItem*> OnPickedUp;

    int32_t CoinsCount() const { return coinsCount; }
    bool PickedUp() const { return pickedUp; }
    void PickUpCoin();
    // Renderers and colliders on or off.
    void SetActive(bool active);

    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    void OnDestroy() override;

private:
    std::string DelayId() const;
    bool pickedUp = false;
};

}  // namespace Movra::GameCore::Gameplay::Coins
