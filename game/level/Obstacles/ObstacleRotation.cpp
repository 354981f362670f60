/*
 * Spins a node by recomputing its local angles from the start pose and a step count on each
 * physics step. StartMove captures that pose and resets the count, StopMove only clears the moving
 * flag, and the result goes through RotateForStep.
 */
#include "game/level/Obstacles/ObstacleRotation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/level/Obstacles/StepMover.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void ObstacleRotation::StartMove() {
    Engine::GameObject* root = rotateRoot.Get();
    if (!root || m_moving) return;
    m_moving = true;
    m_steps = 0;
    m_startEuler = root->GetTransform()->LocalEulerAngles();
}

void ObstacleRotation::StopMove() { m_moving = false; }

void ObstacleRotation::FixedUpdate() {
    Engine::GameObject* root = rotateRoot.Get();
    const double turn = std::sqrt(static_cast<double>(direction.x) * direction.x +
                                  static_cast<double>(direction.y) * direction.y +
                                  static_cast<double>(direction.z) * direction.z);
    // A zero direction has no length to divide by, so it means no spin.
    if (!m_moving || !root || turn <= 0.0) return;
    // Where the coming step ends: that many degrees along the Euler path.
    ++m_steps;
    // With direction (0, 360, 0) and speed 90, one second of steps gives 90 / 360 = 0.25 turns,
    // which adds 90 degrees around y.
    const double turns = static_cast<double>(speed) * Engine::Time::fixedDeltaTime * static_cast<double>(m_steps) / turn;
    Engine::Vector3 euler;
    for (int i = 0; i < 3; ++i)
        euler[i] = static_cast<float>(std::fmod(m_startEuler[i] + turns * direction[i], 360.0));
    RotateForStep(*root, Engine::Euler(euler));
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
