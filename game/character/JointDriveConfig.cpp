/*
 * Defines the all-zero drive that PhysicsModule uses to slacken its stabilizer, and registers the
 * three drive values, each marked non-negative.
 */
#include "game/character/JointDriveConfig.h"

#include "engine/scene/Fields.h"

namespace ActiveRagdoll {

const JointDriveConfig JointDriveConfig::ZERO{};

RAGFLIP_RECORD(JointDriveConfig, "ActiveRagdoll.JointDriveConfig")
    .Field("positionSpring", &JointDriveConfig::_positionSpring).NonNegative()
    .Field("positionDamper", &JointDriveConfig::_positionDamper).NonNegative()
    .Field("maximumForce", &JointDriveConfig::_maximumForce).NonNegative();

}  // namespace ActiveRagdoll
