#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Asset.h"

namespace Engine {

// What a curve drives on its target object.
enum class CurveProperty : uint8_t {
    LocalPosition,  // Vector3
    LocalRotation,  // authored as Euler degrees, sampled as a quaternion (shortest-path slerp)
    LocalScale,     // Vector3
    Float           // a named float of a component, set through the property binder registry
};

// One keyframe. Vector values use x, y, z; rotations store the quaternion as
// (x, y, z, w); floats use x.
struct ClipKey {
    float time = 0.0f;
    Vector4 value{0.0f};
};

// Keys of one property of one object, sampled piecewise-linearly and held
// flat before the first key and after the last.
struct ClipCurve {
    std::string path;           // relative to the Animator's object; "" is the object itself
    std::string componentType;  // Float curves only: the component's TypeName()
    std::string propertyName;   // "localRotation", "alpha", ...
    CurveProperty property = CurveProperty::Float;
    std::vector<ClipKey> keys;  // ascending time, at least one

    Vector4 Sample(float time) const;
};

// A clip: curves over `length` seconds, optionally looping. Loaded from JSON:
//   {"name": "sit", "length": 0.5, "loop": false,
//    "curves": [{"path": "Hips/Spine", "property": "localRotation", "keys": [[0, [0,0,0]], [0.5, [30,0,0]]]},
//               {"component": "UIPanelAnimatorTarget", "property": "alpha", "keys": [[0, 0], [0.3, 1]]}]}
// "length" defaults to the last key's time (at least a small positive span).
// Asset kind "clip".
class AnimationClip final : public Asset {
public:
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<ClipCurve> curves;

    // Clip-local seconds for a normalized time (loops wrap, others clamp).
    float TimeAt(float normalizedTime) const;

    // Parses a clip; on failure `error` names `source` and the field.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& source,
                                                   std::string& error);
};

struct ClipLoadResult {
    std::shared_ptr<AnimationClip> clip;
    std::string error;  // empty on success
    bool Ok() const { return clip != nullptr; }
};

// Reads a clip file. Never throws.
[[nodiscard]] ClipLoadResult LoadAnimationClip(const std::string& path);

// Z, then X, then Y, as everywhere in the engine.
Quaternion QuaternionFromEuler(const Vector3& degrees);

}  // namespace Engine
