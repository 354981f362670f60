#pragma once

#include "game/character/EAbilityType.h"

namespace Engine {
class Transform;
}

namespace Game::Character {

class PlayerController;

// An ability object the hero creates for the ability in force and tells of
// every jump; the hero disposes of it and destroys its object when replaced.
class ISpecialAbility {
public:
    virtual ~ISpecialAbility() = default;
    virtual void Init(PlayerController& playerController) = 0;
    virtual void Dispose() = 0;
    virtual void JumpStarted() = 0;
    virtual EAbilityType CurrentAbilityType() const = 0;
    // The ability object's scene node (null when it has none).
    virtual Engine::Transform* Transform() const = 0;
};

}  // namespace Game::Character
