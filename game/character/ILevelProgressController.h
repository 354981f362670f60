#pragma once

#include "engine/core/Math.h"

namespace Game::Character {

// Receives the hero's position every frame (the level's progress); the level
// binds its progress controller under this interface.
class ILevelProgressController {
public:
    virtual ~ILevelProgressController() = default;
    virtual void PlayerUpdatePosition(const Engine::Vector3& position) = 0;
};

}  // namespace Game::Character
