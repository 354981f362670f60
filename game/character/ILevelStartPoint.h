#pragma once

namespace Engine {
class Transform;
}

namespace Game::Character {

// What the skin controller reads from the level view registered in the game
// data: where a new hero stands.
class ILevelStartPoint {
public:
    virtual ~ILevelStartPoint() = default;
    // Null when the level has none.
    virtual Engine::Transform* StartPlayerPoint() const = 0;
};

}  // namespace Game::Character
