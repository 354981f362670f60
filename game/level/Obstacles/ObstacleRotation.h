#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/level/Obstacles/BaseObstacleMovement.h"

namespace Movra::GameCore::Gameplay::Obstacles {

// A continuous spin: every `|direction| / speed` seconds `rotateRoot` turns by
// the Euler angles `direction` more (degrees), advanced on each physics step
// from the step count, so the rate never drifts.
class ObstacleRotation final : public BaseObstacleMovement {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.Obstacles.ObstacleRotation"; }

    Engine::Ref<Engine::GameObject> rotateRoot;
    Engine::Vector3 direction{0.0f, 360.0f, 0.0f};  // Euler degrees of one turn
    float speed = 90.0f;                            // degrees per second

    void StartMove() override;
    void StopMove() override;
    bool IsMoving() const { return m_moving; }

protected:
    void FixedUpdate() override;

private:
    bool m_moving = false;
    int64_t m_steps = 0;
    Engine::Vector3 m_startEuler{0.0f};
};

}  // namespace Movra::GameCore::Gameplay::Obstacles
