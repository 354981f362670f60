/*
 * Polls the contact sensors once per physics step and reduces them to a contact flag and a
 * jump-readiness flag, raising an event only when a flag flips. OnEnable hooks Evaluate into the
 * frame loop and OnDisable unhooks it. ResetCanJump works against Evaluate through a shared
 * timestamp that holds off re-detection. The const queries read the sensors live, but readiness as
 * last evaluated or reset.
 */
#include "game/character/CollisionCheckManager.h"

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Game::Character {

RAGFLIP_COMPONENT(CollisionCheckManager, "Game.Character.CollisionCheckManager")
    .Field("checkers", &CollisionCheckManager::checkers)
    .Field("jumpCheckers", &CollisionCheckManager::jumpCheckers)
    .Field("trampolineFailCheckers", &CollisionCheckManager::trampolineFailCheckers);

void CollisionCheckManager::Inject(Engine::DI::Container& container) {
    // Replaced only when the container has settings, so the defaults made at construction remain
    // otherwise and Evaluate can dereference the pointer without a check.
    if (auto settings = container.TryResolve<PlayerSettings>()) playerSettings = std::move(settings);
}

void CollisionCheckManager::OnEnable() {
    // The loop is remembered so that OnDisable removes the hook from the loop it was added to,
    // even if the current world has changed.
    m_loop = Engine::World::Current() ? &Engine::World::Current()->Loop() : Engine::FrameLoop::Current();
    if (!m_loop) return;
    // After the step's contact callbacks, so the sensors already hold this step's contacts.
    m_stepHook = m_loop->AddHook(Engine::FramePhase::PhysicsCallbacks, [this] { Evaluate(); },
                                 Engine::PhysicsWorld::kAfterEventsOrder);
}

void CollisionCheckManager::OnDisable() {
    if (m_loop) m_loop->RemoveHook(m_stepHook);
    m_stepHook = {};
    m_loop = nullptr;
}

bool CollisionCheckManager::IsFoot(const CollisionChecker* checker) const {
    for (const auto& foot : jumpCheckers)
        if (foot.Get() == checker) return true;
    return false;
}

void CollisionCheckManager::Evaluate() {
    if (!m_isActive) return;
    const double now = Engine::Time::Now();

    bool any = false;
    for (const auto& checker : checkers)
        if (checker && checker->IsCollision()) {
            any = true;
            break;
        }
    if (any != isCollision) {
        // Stored before the event is raised, so a listener that asks IsCollision() gets the new
        // value.
        isCollision = any;
        CollisionStateChanged.Invoke(any);
    }

    // During the hold-off readiness is neither gained nor lost, though the contact flag above is
    // still updated. After a reset at 10.0 with a hold-off of 0.2, steps before 10.2 end here.
    if (now < resetCanJumpTime + playerSettings->checkJumpColldownAfterFlip) return;
    bool feet = false;
    for (const auto& foot : jumpCheckers)
        if (foot && foot->IsCollision()) {
            feet = true;
            break;
        }
    if (feet) {
        // Refreshed on every step with a foot in contact, so the grace period runs from the last
        // touch. With a last touch at 5.0 and a grace of 0.1, readiness ends at the first step at
        // or after 5.1.
        lastCanJumpTime = now;
        if (!canJump) {
            canJump = true;
            JumpStateChanged.Invoke(true);
        }
    } else if (canJump && lastCanJumpTime + playerSettings->timeCanJumpCollision <= now) {
        canJump = false;
        JumpStateChanged.Invoke(false);
    }
}

bool CollisionCheckManager::OnlyCanJumpCollision() const {
    if (!canJump) return false;
    for (const auto& checker : checkers)
        if (checker && checker->IsCollision() && !IsFoot(checker.Get())) return false;
    return true;
}

bool CollisionCheckManager::CheckTrampolineCollision() const {
    for (const auto& checker : trampolineFailCheckers)
        if (checker && checker->IsCollision()) return true;
    return false;
}

void CollisionCheckManager::ResetCanJump() {
    canJump = false;
    lastCanJumpTime = Engine::Time::kNever;
    resetCanJumpTime = Engine::Time::Now();
}

const std::vector<Engine::Ref<Engine::Transform>>& CollisionCheckManager::GetFootTransforms() {
    // A separate flag marks the list as built, so an empty result is not rebuilt on each call.
    // Changes to jumpCheckers after the first request are not picked up.
    if (!footTransformsBuilt) {
        footTransformsBuilt = true;
        footTransforms.reserve(jumpCheckers.size());
        // A null foot adds a null entry, keeping the indices equal to those of jumpCheckers.
        for (const auto& foot : jumpCheckers) footTransforms.emplace_back(foot ? foot->GetTransform() : nullptr);
    }
    return footTransforms;
}

}  // namespace Game::Character
