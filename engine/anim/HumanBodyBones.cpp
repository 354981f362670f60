/*
 * Converts between humanoid bones and their spelling in assets through one name table, scanned to
 * find a bone and indexed to find a name.
 */
#include "engine/anim/HumanBodyBones.h"

#include <array>

namespace Engine {

namespace {
// Entry i must spell the enumerator of value i; reordering one side alone silently remaps bones.
// LastBone fixes the size, so a forgotten name leaves an empty last entry.
constexpr std::array<std::string_view, static_cast<size_t>(HumanBodyBones::LastBone)> kNames = {
    "Hips",         "Spine",         "Chest",         "UpperChest",    "Neck",         "Head",
    "LeftShoulder", "LeftUpperArm",  "LeftLowerArm",  "LeftHand",      "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",    "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",     "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes"};
}

std::optional<HumanBodyBones> HumanBodyBonesFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<HumanBodyBones>(i);
    return std::nullopt;
}

std::string_view HumanBodyBonesName(HumanBodyBones bone) {
    auto i = static_cast<size_t>(bone);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace Engine
