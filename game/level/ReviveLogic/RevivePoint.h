#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Movra::GameCore::Gameplay::ReviveLogic {

// Where a revived hero stands: this object's world pose.
class RevivePoint final : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.GameCore.Gameplay.ReviveLogic.RevivePoint"; }

    Engine::Vector3 Position() const { return GetTransform()->Position(); }
    Engine::Quaternion Rotation() const { return GetTransform()->Rotation(); }
};

}  // namespace Movra::GameCore::Gameplay::ReviveLogic
