/*
 * Runs a coin's one pick-up: effects and event at once, hiding after a delay. The delayed call
 * carries an id made from the instance id, so OnDestroy can cancel this coin's call and no other.
 */
#include "game/level/Coins/CoinItem.h"

#include <fmt/format.h>

#include "engine/core/Tween.h"
#include "engine/scene/GameObject.h"

namespace Movra::GameCore::Gameplay::Coins {

void CoinItem::OnTriggerEnter(Engine::Collider&) { PickUpCoin(); }

void CoinItem::PickUpCoin() {
    if (pickedUp) return;
    // Set before the event is raised, so neither a second trigger entry nor a listener calling
    // back can count the coin twice.
    pickedUp = true;
    if (Engine::ParticleSystem* idle = idleParticle.Get()) idle->GetGameObject()->SetActive(false);
    if (Engine::ParticleSystem* burst = pickupParticle.Get()) burst->Play();
    if (Engine::Animator* a = animator.Get()) a->SetTrigger(pickUpTrigger);
    OnPickedUp.Invoke(this);
    // The callback asks the reference for the coin when it runs instead of relying on a raw
    // pointer.
    Engine::Ref<CoinItem> self(this);
    Engine::DelayedCall(HideDelay, [self] {
        if (CoinItem* coin = self.Get()) coin->SetActive(false);
    }).SetId(DelayId());
}

void CoinItem::SetActive(bool active) {
    for (auto& renderer : renderers)
        if (Engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(active);
    for (auto& collider : colliders)
        if (Engine::Collider* c = collider.Get()) c->SetEnabled(active);
}

void CoinItem::OnDestroy() {
    if (pickedUp) Engine::Tweens().Kill(DelayId());
}

std::string CoinItem::DelayId() const { return fmt::format("CoinItem#{}", InstanceId()); }

}  // namespace Movra::GameCore::Gameplay::Coins
