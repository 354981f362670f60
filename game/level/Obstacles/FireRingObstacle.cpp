/*
 * Pushes the hero on the first touch, puts flames on the limb that hit, and plays a success effect
 * for a clean pass. Init has to run first: it subscribes to the inner trigger and loads the flame
 * asset that a later collision uses. The collided flag links both paths, so once the ring has been
 * touched, trigger entries no longer celebrate and further hits do nothing.
 */
#include "game/level/Obstacles/FireRingObstacle.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/effects/IVfxController.h"
#include "game/level/IPlayerController.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void FireRingObstacle::Inject(Engine::DI::Container& container) {
    vfxController = container.TryResolve<Effects::IVfxController>();
}

void FireRingObstacle::Init() {
    BaseObstacle::Init();
    if (FireRingSuccessTrigger* trigger = fireRingSuccessTrigger.Get()) {
        // Removing before adding keeps one subscription if Init runs again, so a pass is not
        // reported twice.
        trigger->OnTriggered.Remove(this, &FireRingObstacle::OnSuccessTriggered);
        trigger->OnTriggered.Add(this, &FireRingObstacle::OnSuccessTriggered);
    }
    // Loaded with the level, so a hit does not wait for a file.
    if (playerTorchEffect.IsSet() && !m_torch) {
        std::string error;
        if (Engine::Assets* assets = Engine::Assets::Current())
            m_torch = assets->LoadNow<Engine::TemplateAsset>(playerTorchEffect.key, error);
        else error = "no assets folder is open";
        // A failed load is only logged: m_torch stays null and a hit still pushes, just without
        // flames.
        if (!m_torch)
            Engine::Log::Error("Fire ring '{}': the flame effect {} does not load: {}", GetGameObject()->Path(),
                               playerTorchEffect.key.Describe(), error);
    }
}

void FireRingObstacle::OnDestroy() {
    if (FireRingSuccessTrigger* trigger = fireRingSuccessTrigger.Get())
        trigger->OnTriggered.Remove(this, &FireRingObstacle::OnSuccessTriggered);
}

void FireRingObstacle::OnCollisionEnter(const Engine::Collision& collision) {
    // The search goes up through the parents because the object that hits is a limb, while the
    // player controller may sit higher up. Objects without one do not use up the single push.
    if (collided || !collision.gameObject) return;
    IPlayerController* hero = collision.gameObject->GetComponentInParent<IPlayerController>();
    if (!hero) return;
    collided = true;
    hero->Push(GetTransform()->TransformDirection(forceDirection) * pushForce, forceMode);
    AttachTorch(*collision.gameObject);
    // The effect needs a contact point, so a collision reported without contacts plays none.
    if (vfxController && collision.contactCount > 0)
        vfxController->Play(Effects::VfxType::CollisionFireRing, collision.GetContact(0).point);
}

void FireRingObstacle::AttachTorch(Engine::GameObject& limb) {
    if (!m_torch) return;
    Engine::GameObject* flames = Engine::Instantiate(*m_torch, &limb);
    if (!flames) return;
    // The flames are a child of the limb, so a zero local position puts them at the limb's own
    // origin.
    flames->GetTransform()->SetLocalPosition(Engine::Vector3(0.0f));
    flames->GetTransform()->SetLocalRotation(Engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* particles = flames->GetComponentInChildren<Engine::ParticleSystem>()) particles->Play();
}

void FireRingObstacle::OnSuccessTriggered(Engine::Collider&) {
    if (collided) return;
    if (Engine::ParticleSystem* particles = successParticle.Get()) particles->Play();
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
