#pragma once

#include <optional>
#include <string_view>

namespace Engine {

// The bones of a humanoid rig that code can ask for by meaning rather than by
// node name. An avatar maps each to a path under the Animator's object.
enum class HumanBodyBones : int {
    Hips = 0,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LastBone
};

// "Hips", "LeftUpperArm", ... as written in assets; empty when unknown.
std::optional<HumanBodyBones> HumanBodyBonesFromName(std::string_view name);
std::string_view HumanBodyBonesName(HumanBodyBones bone);

}  // namespace Engine
