#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    OutBounce,
};

namespace Easing {
// Maps normalised time 0..1 to eased progress (0 -> 0, 1 -> 1; Back overshoots).
float Evaluate(Ease ease, float t);
}  // namespace Easing

// One key of an AnimationCurve: value at time, with the slopes on either side.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A curve through keyframes, cubic Hermite between keys; outside the keys it
// holds the first or last value. An empty curve evaluates to 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight lines between keys (tangents follow the neighbouring slopes).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both ends, smooth in between.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // Adds a key (kept sorted by time) with zero tangents; answers its index.
    size_t AddKey(float time, float value);
    size_t AddKey(const Keyframe& key);
    // Tangents that make every segment a straight line.
    void SetLinearTangents();
    // Smooth tangents: interior keys take the slope between their neighbours,
    // the end keys are flat.
    void SetSmoothTangents();

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return m_keys; }
    size_t Length() const { return m_keys.size(); }
    float Duration() const { return m_keys.empty() ? 0.0f : m_keys.back().time - m_keys.front().time; }

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace Engine
