#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/character/CollisionChecker.h"
#include "game/character/PlayerSettings.h"

namespace Engine {
class Transform;
}

namespace Game::Character {

// Sums the hero's contact sensors up into two flags once per physics step,
// after that step's contact callbacks:
//   contact:        some sensor of `checkers` touches something;
//   jump readiness: a foot sensor (`jumpCheckers`) touches something, kept
//                   for TimeCanJumpCollision after the feet lose contact and
//                   not re-detected for CheckJumpColldownAfterFlip after
//                   ResetCanJump (a jump).
// Contact is evaluated first, so JumpStateChanged listeners already see the
// step's contact flag. Both flags start true; nothing is evaluated until
// SetIsActive(true). Times are game time (the step's time inside a step).
class CollisionCheckManager final : public Engine::Component {
public:
    std::string TypeName() const override { return "Game.Character.CollisionCheckManager"; }

    std::vector<Engine::Ref<CollisionChecker>> checkers;      // every sensor of the body
    std::vector<Engine::Ref<CollisionChecker>> jumpCheckers;  // the feet (a subset of checkers)
    std::vector<Engine::Ref<CollisionChecker>> trampolineFailCheckers;

    // Raised when evaluation changes jump readiness (ResetCanJump is silent).
    Engine::Event<bool> JumpStateChanged;
    // Raised when evaluation changes the contact flag.
    Engine::Event<bool> CollisionStateChanged;

    bool IsActive() const { return m_isActive; }
    void SetIsActive(bool active) { m_isActive = active; }
    bool IsCollision() const { return isCollision; }
    bool CanJump() const { return canJump; }

    // Ready to jump and no sensor other than the feet in contact; with no
    // sensor in contact, the readiness flag itself (grace period included).
    bool OnlyCanJumpCollision() const;
    // Some trampoline-fail sensor is in contact.
    bool CheckTrampolineCollision() const;
    // Not ready to jump, without an event; readiness is not re-detected for
    // CheckJumpColldownAfterFlip seconds.
    void ResetCanJump();
    // The scene nodes of jumpCheckers in the same order, built on first request.
    const std::vector<Engine::Ref<Engine::Transform>>& GetFootTransforms();

    // The settings bound in the container; code defaults when none is.
    void Inject(Engine::DI::Container& container) override;
    const PlayerSettings& Settings() const { return *playerSettings; }

    // One evaluation (the step hook calls it while the component is enabled).
    void Evaluate();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool IsFoot(const CollisionChecker* checker) const;

    std::shared_ptr<const PlayerSettings> playerSettings = std::make_shared<PlayerSettings>();
    bool m_isActive = false;
    bool isCollision = true;
    bool canJump = true;
    std::vector<Engine::Ref<Engine::Transform>> footTransforms;
    bool footTransformsBuilt = false;
    double lastCanJumpTime = Engine::Time::kNever;
    double resetCanJumpTime = Engine::Time::kNever;

    Engine::FrameLoop* m_loop = nullptr;
    Engine::HookHandle m_stepHook;
};

}  // namespace Game::Character
