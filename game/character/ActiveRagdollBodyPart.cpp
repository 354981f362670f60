/*
 * Scales the angular drives of a group of joints from a stored copy of those drives. Init must run
 * first: it fills two lists indexed like _joints, and SetStrengthScale multiplies their entries,
 * not the joints' current drives.
 */
#include "game/character/ActiveRagdollBodyPart.h"

#include "engine/scene/Fields.h"

namespace ActiveRagdoll {

RAGFLIP_RECORD(BodyPart, "ActiveRagdoll.BodyPart")
    .Field("bodyPartName", &BodyPart::bodyPartName)
    .Field("joints", &BodyPart::_joints);

BodyPart::BodyPart(std::string name, std::vector<Engine::Ref<Engine::ConfigurableJoint>> joints)
    : bodyPartName(std::move(name)), _joints(std::move(joints)) {}

void BodyPart::Init() {
    XjointDriveConfigs.clear();
    YZjointDriveConfigs.clear();
    XjointDriveConfigs.reserve(_joints.size());
    YZjointDriveConfigs.reserve(_joints.size());
    for (const auto& joint : _joints) {
        // A null joint still gets an entry, so that index i means the same joint in all three
        // lists.
        XjointDriveConfigs.push_back(joint ? JointDriveConfig::FromDrive(joint->AngularXDrive()) : JointDriveConfig::ZERO);
        YZjointDriveConfigs.push_back(joint ? JointDriveConfig::FromDrive(joint->AngularYZDrive()) : JointDriveConfig::ZERO);
    }
    // Whatever was just read counts as scale 1; calling Init while the scale is 0.5 makes the
    // halved drives the new base.
    _strengthScale = 1.0f;
}

void BodyPart::SetStrengthScale(float scale) {
    for (size_t i = 0; i < _joints.size() && i < XjointDriveConfigs.size(); ++i) {
        Engine::ConfigurableJoint* joint = _joints[i].Get();
        if (!joint) continue;
        joint->SetAngularXDrive((XjointDriveConfigs[i] * scale).ToDrive());
        joint->SetAngularYZDrive((YZjointDriveConfigs[i] * scale).ToDrive());
    }
    _strengthScale = scale;
}

}  // namespace ActiveRagdoll
