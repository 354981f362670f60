#pragma once

#include "engine/core/Math.h"

namespace Engine {
class GameObject;
}

namespace Movra::GameCore::Gameplay::Obstacles {

// Moves a node for the coming physics step: a kinematic rigid body on it
// goes there during the step (so it carries its velocity into contacts);
// any other node is placed at once.
void MoveForStep(Engine::GameObject& node, const Engine::Vector3& worldPosition);
void RotateForStep(Engine::GameObject& node, const Engine::Quaternion& localRotation);

}  // namespace Movra::GameCore::Gameplay::Obstacles
