#pragma once

#include <string>
#include <vector>

#include "engine/physics/Joints.h"
#include "engine/scene/Object.h"
#include "game/character/JointDriveConfig.h"

namespace ActiveRagdoll {

// A named group of the rig's joints ("Right Leg") whose drives can be made
// weaker or stronger together. The drives as authored are captured by Init()
// and every scale is taken from them, so scales never compound.
class BodyPart {
public:
    BodyPart() = default;
    BodyPart(std::string name, std::vector<Engine::Ref<Engine::ConfigurableJoint>> joints);

    std::string bodyPartName;
    std::vector<Engine::Ref<Engine::ConfigurableJoint>> _joints;
    std::vector<JointDriveConfig> XjointDriveConfigs;
    std::vector<JointDriveConfig> YZjointDriveConfigs;
    float _strengthScale = 1.0f;

    float StrengthScale() const { return _strengthScale; }
    // Captures every joint's angular drives as they are now; the scale starts at 1.
    void Init();
    // Both angular drives of every joint := captured drive x scale.
    void SetStrengthScale(float scale);
};

}  // namespace ActiveRagdoll
