/*
 * Computes easing values and evaluates keyframe curves. Easing::Evaluate clamps progress to 0..1
 * and applies one formula per ease. AnimationCurve keeps its keys sorted by time; the constructor
 * and AddKey maintain that order, and the binary search in its Evaluate depends on it. The tangent
 * setters derive slopes from neighbouring keys, so they must run again after AddKey for the slopes
 * to reflect the new key.
 */
#include "engine/core/Easing.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace Easing {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness, each shifted to its own lowest point. Neighbours meet at 1:
// at t = 1/2.75 the first gives 1, and the second, with t shifted to -0.5/2.75, gives 0.25 + 0.75.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    // The circular eases need this range: beyond it their square roots would get negative
    // arguments and yield NaN.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            // u falls from 1 at the midpoint to 0 at the end, so the halves join at 0.5: 4 * 0.125
            // on the left, 1 - 1/2 on the right.
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
        // The back eases leave 0..1 on the way: here t = 0.5 gives 0.25 * (1.35079 - 1.70158),
        // about -0.088.
        case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
        }
        case Ease::InOutBack: {
            const float c = kBack * 1.525f;
            if (t < 0.5f) return (4.0f * t * t * ((c + 1.0f) * 2.0f * t - c)) / 2.0f;
            float u = 2.0f * t - 2.0f;
            return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
        }
        case Ease::OutBounce: return OutBounce(t);
    }
    return t;
}

}  // namespace Easing

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
    // Stable, so keys sharing a time keep the order given, which decides the direction of the step
    // they form.
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve curve({{timeStart, valueStart}, {timeEnd, valueEnd}});
    // Runs after construction because the constructor reorders the keys when timeEnd is before
    // timeStart.
    curve.SetLinearTangents();
    return curve;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

size_t AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

size_t AnimationCurve::AddKey(const Keyframe& key) {
    // Inserts behind keys of equal time and replaces none: adding time 1 to keys at 0, 1, 1, 2
    // answers index 3. Indices from there on shift by one.
    auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<size_t>(m_keys.insert(at, key) - m_keys.begin());
}

void AnimationCurve::SetLinearTangents() {
    // The first key's inTangent and the last key's outTangent stay as they were; Evaluate reads
    // neither. Keys sharing a time get slope 0 between them instead of a division by zero.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (i > 0) {
            float dt = m_keys[i].time - m_keys[i - 1].time;
            m_keys[i].inTangent = dt > 0.0f ? (m_keys[i].value - m_keys[i - 1].value) / dt : 0.0f;
        }
        if (i + 1 < m_keys.size()) {
            float dt = m_keys[i + 1].time - m_keys[i].time;
            m_keys[i].outTangent = dt > 0.0f ? (m_keys[i + 1].value - m_keys[i].value) / dt : 0.0f;
        }
    }
}

void AnimationCurve::SetSmoothTangents() {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        float slope = 0.0f;
        // Inner keys take the slope between their two neighbours: (0, 0), (1, 4), (2, 6) give the
        // middle key 3. End keys stay flat at 0.
        if (i > 0 && i + 1 < m_keys.size()) {
            float dt = m_keys[i + 1].time - m_keys[i - 1].time;
            slope = dt > 0.0f ? (m_keys[i + 1].value - m_keys[i - 1].value) / dt : 0.0f;
        }
        m_keys[i].inTangent = m_keys[i].outTangent = slope;
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    if (!(time > m_keys.front().time)) return m_keys.front().value;  // also catches NaN
    if (time >= m_keys.back().time) return m_keys.back().value;
    // Time now lies strictly between the first and last key, so `next` is neither begin nor end
    // and next - 1 is valid. On keys sharing this time, `a` becomes the last of them, so a step
    // shows its later value at once.
    auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Tangents are value per unit of time, hence the factor dt below. For keys (0, 0) and (2, 10)
    // at time 0.5, s is 0.25: flat tangents give 1.5625, while linear tangents of 5 add 1.40625
    // and -0.46875, giving 2.5, exactly on the line.
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite with tangents scaled to the segment's length.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * b.inTangent * dt;
}

}  // namespace Engine
