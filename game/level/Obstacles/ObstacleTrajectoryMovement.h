#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/level/Obstacles/BaseObstacleMovement.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// Back and forth along the straight segments through `path` (world
// positions taken at the start) at `speed` units per second: `moveRoot`
// jumps to the first point, then advances on each physics step from the
// step count. A step that turns at an end or a corner covers the same path
// length; its straight-line move is the chord.
class ObstacleTrajectoryMovement final : public BaseObstacleMovement {
public:
    std::string TypeName() const override {
        return "Movra.GameCore.Gameplay.Obstacles.ObstacleTrajectoryMovement";
    }

    Engine::Ref<Engine::GameObject> moveRoot;
    std::vector<Engine::Ref<Engine::GameObject>> path;  // at least one point
    float speed = 1.0f;                                 // units per second

    void StartMove() override;
    void StopMove() override;
    bool IsMoving() const { return m_moving; }
    // The point `distance` along the path, running back from its end (ping-pong).
    Engine::Vector3 PointAt(double distance) const;

    void CheckAuthoring(std::vector<std::string>& problems) const override;

protected:
    void FixedUpdate() override;

private:
    bool m_moving = false;
    int64_t m_steps = 0;
    std::vector<Engine::Vector3> m_points;
    double m_length = 0.0;
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
