/*
 * Moves a node to and fro along a polyline. StartMove copies the path into m_points and m_length,
 * and each physics step turns the step count into a travelled distance, which PointAt maps to a
 * position for MoveForStep. Moving the path objects later has no effect until the next start.
 */
#include "game/level/Obstacles/ObstacleTrajectoryMovement.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/level/Obstacles/StepMover.h"

namespace Movra::GameCore::Gameplay::Obstacles {

void ObstacleTrajectoryMovement::StartMove() {
    Engine::GameObject* root = moveRoot.Get();
    if (!root || m_moving) return;
    m_points.clear();
    // Unset path entries are skipped, so the line runs straight between their neighbours.
    for (const auto& point : path)
        if (Engine::GameObject* p = point.Get()) m_points.push_back(p->GetTransform()->Position());
    if (m_points.empty()) return;
    m_length = 0.0;
    for (size_t i = 1; i < m_points.size(); ++i) m_length += glm::length(m_points[i] - m_points[i - 1]);
    m_moving = true;
    m_steps = 0;
    root->GetTransform()->SetPosition(m_points.front());
}

void ObstacleTrajectoryMovement::StopMove() { m_moving = false; }

Engine::Vector3 ObstacleTrajectoryMovement::PointAt(double distance) const {
    if (m_points.empty()) return Engine::Vector3(0.0f);
    if (m_length <= 0.0) return m_points.front();
    // One period is there and back, twice the length. On a path of length 10, distance 13 folds to
    // 20 - 13 = 7, on the way back.
    double u = std::fmod(distance, 2.0 * m_length);
    if (u > m_length) u = 2.0 * m_length - u;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const double segment = glm::length(m_points[i] - m_points[i - 1]);
        // The last segment takes whatever is left, so rounding in the summed length cannot run
        // past the end.
        if (u <= segment || i + 1 == m_points.size()) {
            // Two points at the same place make a zero-length segment; t = 1 avoids dividing by
            // zero.
            const float t = segment > 0.0 ? static_cast<float>(std::min(1.0, u / segment)) : 1.0f;
            return m_points[i - 1] + (m_points[i] - m_points[i - 1]) * t;
        }
        u -= segment;
    }
    return m_points.back();
}

void ObstacleTrajectoryMovement::FixedUpdate() {
    Engine::GameObject* root = moveRoot.Get();
    if (!m_moving || !root) return;
    ++m_steps;
    MoveForStep(*root, PointAt(static_cast<double>(speed) * Engine::Time::fixedDeltaTime * static_cast<double>(m_steps)));
}

void ObstacleTrajectoryMovement::CheckAuthoring(std::vector<std::string>& problems) const {
    if (!moveRoot) problems.push_back("moveRoot is not set");
    bool any = false;
    for (const auto& point : path) any = any || point;
    if (!any) problems.push_back("path needs at least one point");
}

}  // namespace Movra::GameCore::Gameplay::Obstacles
