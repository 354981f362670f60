/*
 * Gives one limb an impulse scaled by its mass and remembers whether it is touching something.
 * Body() finds the rigid body on the same object and caches it; Start merely does that lookup
 * early.
 */
#include "game/character/BodyPart.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Game::Character {

RAGFLIP_COMPONENT(BodyPart, "Game.Character.BodyPart").Field("forceCeff", &BodyPart::forceCeff);

void BodyPart::Start() { Body(); }

Engine::Rigidbody* BodyPart::Body() {
    // A jump can come before the limb's first frame; look the body up then.
    if (!rb) rb = GetGameObject()->GetComponent<Engine::Rigidbody>();
    return rb.Get();
}

void BodyPart::AddForce(const Engine::Vector3& force) {
    Engine::Rigidbody* body = Body();
    if (!body) return;
    // The mass factor cancels the division an impulse undergoes, so limbs of any mass gain the
    // same speed. Force 5, factor 1.2 and mass 3 give an impulse of 18 and a speed change of 6.
    body->AddForce(force * forceCeff * body->Mass(), Engine::ForceMode::Impulse);
}

void BodyPart::OnCollisionEnter(const Engine::Collision&) { isCollision = true; }
void BodyPart::OnCollisionExit(const Engine::Collision&) { isCollision = false; }

}  // namespace Game::Character
