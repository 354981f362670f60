#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/scene/Asset.h"

namespace Engine {

// A stable 32-bit id of a parameter or state name (FNV-1a), so hot code can
// look names up without comparing strings.
int AnimatorStringToHash(std::string_view name);

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;  // Animator::StringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less compare an int or float
// with the threshold; Equals / NotEqual compare an int.
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // state index, or kAnyState
    int to = -1;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalized time of the source state
    float duration = 0.0f;   // crossfade seconds (animator time)
    float offset = 0.0f;     // normalized start time of the destination
    bool canTransitionToSelf = false;  // any-state transitions only

    static constexpr int kAnyState = -1;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state of one second
    std::string clipPath;                       // as authored (relative to the controller file)
    float speed = 1.0f;
    std::vector<std::string> behaviours;  // registered behaviour names, created per Animator
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    // Any-state transitions first, then by source state, each in authored order.
    std::vector<AnimatorTransition> transitions;
};

// The state graph an Animator runs: parameters with defaults, layers of states
// and transitions, an optional humanoid avatar (bone -> path under the
// Animator's object). Shared, read-only, between every Animator that uses it.
//
// JSON form (assets/controllers/*.json):
//   {"name": "flow",
//    "parameters": [{"name": "OnNext", "type": "trigger"}, {"name": "sublevels", "type": "int", "default": 0}],
//    "avatar": {"Hips": "Rig/Hips"},
//    "layers": [{"name": "Base", "default": "loading",
//                "states": [{"name": "loading", "clip": "../clips/x.json", "speed": 1, "behaviours": ["Loading"]}],
//                "transitions": [{"from": "loading", "to": "menu",
//                                 "conditions": [{"parameter": "OnNext", "mode": "If"}],
//                                 "exitTime": 0.9, "duration": 0.25, "offset": 0}]}]}
// "from": "AnyState" makes an any-state transition. A transition needs a
// condition or an exit time. Clip paths are relative to the controller file.
// Asset kind "controller".
class AnimatorController final : public Asset {
public:
    std::string name;
    std::string source;  // the file it came from (or the name given to FromJson)
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> avatar{};  // "" = not mapped

    int FindParameter(std::string_view name) const;
    int FindParameter(int nameHash) const;
    int FindState(int layer, std::string_view name) const;

    // Parses and validates. `baseDir` resolves clip paths; clips load through
    // LoadAnimationClip. On failure answers null and sets `error`.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& source,
                                                        const std::string& baseDir, std::string& error);
};

struct ControllerLoadResult {
    std::shared_ptr<AnimatorController> controller;
    std::string error;  // "<file>: <field>: <problem>" on failure
    bool Ok() const { return controller != nullptr; }
};

// Reads a controller file and the clips it names. Never throws.
[[nodiscard]] ControllerLoadResult LoadAnimatorController(const std::string& path);

}  // namespace Engine
