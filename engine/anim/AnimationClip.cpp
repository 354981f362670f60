/*
 * Parses animation clips from JSON and evaluates their curves at a point in time. FromJson checks
 * and converts the fields in order, and a bad one ends the parse through an exception that is
 * turned into a null clip and an error text; LoadAnimationClip puts the reading of the file in
 * front of it. Rotations become quaternions at load and neighbouring keys are aligned there, so
 * sampling has no Euler angles to deal with. For playback, TimeAt turns normalized time into clip
 * seconds, and Sample then gives a curve's value at that time.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/anim/JsonFields.h"

namespace Engine {

using namespace AnimDetail;

// The product acts on a vector from right to left, so changing the order of the factors changes
// any pose with more than one non-zero angle. For {0, 90, 0} both qx and qz are identity and the
// result is qy alone, with y and w about 0.707.
Quaternion QuaternionFromEuler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

namespace {

// The quaternion constructor takes w first while the stored vector keeps it last. All four are
// floats, so a mixed-up order would still compile.
Quaternion ToQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }
Vector4 FromQuat(const Quaternion& q) { return Vector4(q.x, q.y, q.z, q.w); }

Vector4 Interpolate(CurveProperty property, const Vector4& a, const Vector4& b, float t) {
    if (property == CurveProperty::LocalRotation) return FromQuat(glm::slerp(ToQuat(a), ToQuat(b), t));
    return a + (b - a) * t;
}

}  // namespace

// Ascending key times are a precondition of the binary search. The two early returns ensure that
// the search finds neither the first key nor the end, so both neighbours exist. With keys at 0 and
// 0.5, time 0.125 gives a span of 0.5 and t = 0.25. Where two inner keys share a time, sampling
// exactly there starts from the later one, which makes a clean step.
Vector4 ClipCurve::Sample(float time) const {
    if (keys.empty()) return Vector4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key after `time`; keys are few, and the search does not allocate.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const ClipKey& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float t = span > 0.0f ? (time - prev->time) / span : 1.0f;
    return Interpolate(property, prev->value, next->value, t);
}

// With a length of 2, a looping clip maps 2.25 to 0.5 seconds and -0.25 to 1.5, because floor
// rounds downwards. At exactly 1 a looping clip is back at 0, while a non-looping one stays on its
// last moment.
float AnimationClip::TimeAt(float normalizedTime) const {
    if (loop) {
        float f = normalizedTime - std::floor(normalizedTime);
        return f * length;
    }
    return std::clamp(normalizedTime, 0.0f, 1.0f) * length;
}

namespace {

// The three Transform names are matched first and may omit the component. Other names need a
// component other than Transform and become Float; whether that component really has such a
// property is not checked here but when the Animator binds the curve. hasComponent is passed
// separately so that an explicit empty component is told apart from an absent one.
CurveProperty ParseProperty(const std::string& name, bool hasComponent, const std::string& component,
                            const std::string& source, const std::string& field) {
    struct Named {
        const char* name;
        CurveProperty property;
    };
    static constexpr Named kTransform[] = {{"localPosition", CurveProperty::LocalPosition},
                                           {"localRotation", CurveProperty::LocalRotation},
                                           {"localScale", CurveProperty::LocalScale}};
    for (const auto& n : kTransform) {
        if (name == n.name) {
            if (hasComponent && component != "Transform")
                Fail(source, field + ".component", "'" + name + "' belongs to Transform, not '" + component + "'");
            return n.property;
        }
    }
    if (!hasComponent || component == "Transform")
        Fail(source, field + ".property",
             "'" + name + "' is not a Transform property (localPosition, localRotation, localScale); "
             "name a component for other properties");
    return CurveProperty::Float;
}

Vector4 ParseValue(const nlohmann::json& v, CurveProperty property, const std::string& source,
                   const std::string& field) {
    if (property == CurveProperty::Float) {
        if (!v.is_number()) Fail(source, field, std::string("expected a number, found ") + KindOf(v));
        return Vector4(v.get<float>(), 0, 0, 0);
    }
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        Fail(source, field, "expected [x, y, z]");
    Vector3 xyz(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    // Keys are stored as orientations, so whole turns are lost: 360 degrees is the same pose as 0,
    // and a full spin needs keys in between. An authored [90, 0, 0] is stored with x and w about
    // 0.707.
    if (property == CurveProperty::LocalRotation) return FromQuat(QuaternionFromEuler(xyz));
    return Vector4(xyz, 0.0f);
}

}  // namespace

// Returns null and sets the error on a failed check or a JSON exception; on success the error is
// left untouched. The clip is handed out after the last check, so callers do not see a half-filled
// one.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, const std::string& source,
                                                       std::string& error) {
    try {
        RequireObject(json, source, "(root)");
        OnlyFields(json, source, "", {"name", "length", "loop", "curves"});
        auto clip = std::make_shared<AnimationClip>();
        clip->name = GetString(json, "name", source, "", false);
        clip->loop = GetBool(json, "loop", source, "", false);
        auto curves = json.find("curves");
        // The code below depends on Fail not returning, since the next line dereferences the
        // iterator.
        if (curves == json.end()) Fail(source, "curves", "missing");
        if (!curves->is_array()) Fail(source, "curves", "expected an array");
        // Latest key time over all curves, the default for the clip length. Curves that end at 0.3
        // and 0.5 give 0.5.
        float lastKey = 0.0f;
        for (size_t i = 0; i < curves->size(); ++i) {
            const std::string field = Index("curves", i);
            const auto& c = RequireObject((*curves)[i], source, field);
            OnlyFields(c, source, field, {"path", "component", "property", "keys"});
            ClipCurve curve;
            curve.path = GetString(c, "path", source, field, false);
            bool hasComponent = c.contains("component");
            curve.componentType = GetString(c, "component", source, field, false);
            curve.propertyName = GetString(c, "property", source, field, true);
            curve.property = ParseProperty(curve.propertyName, hasComponent, curve.componentType, source, field);
            // Gives curves with and without an explicit "Transform" the same type name. The
            // Animator compares this text when it looks for a binding to share, so two spellings
            // would otherwise get two bindings for one property.
            if (curve.property != CurveProperty::Float) curve.componentType = "Transform";
            auto keys = c.find("keys");
            if (keys == c.end()) Fail(source, field + ".keys", "missing");
            if (!keys->is_array() || keys->empty()) Fail(source, field + ".keys", "expected a non-empty array");
            for (size_t k = 0; k < keys->size(); ++k) {
                const std::string kf = Index(field + ".keys", k);
                const auto& key = (*keys)[k];
                if (!key.is_array() || key.size() != 2 || !key[0].is_number())
                    Fail(source, kf, "expected [time, value]");
                ClipKey parsed;
                parsed.time = key[0].get<float>();
                // The finite check catches what the comparison lets through: an infinite time is
                // not below 0, and neither is a NaN.
                if (!std::isfinite(parsed.time) || parsed.time < 0.0f) Fail(source, kf, "time must be 0 or more");
                // Equal times pass on purpose of the strict comparison: two keys at one time
                // describe a jump in value.
                if (!curve.keys.empty() && parsed.time < curve.keys.back().time)
                    Fail(source, kf, "keys must be in ascending time");
                parsed.value = ParseValue(key[1], curve.property, source, kf);
                curve.keys.push_back(parsed);
            }
            lastKey = std::max(lastKey, curve.keys.back().time);
            clip->curves.push_back(std::move(curve));
        }
        // Hemispheres of neighbouring rotation keys are aligned so slerp takes the short way.
        for (auto& curve : clip->curves) {
            if (curve.property != CurveProperty::LocalRotation) continue;
            // Runs from front to back because the previous key may itself just have been negated.
            // Negating all four components leaves the rotation unchanged, so the authored pose is
            // kept.
            for (size_t k = 1; k < curve.keys.size(); ++k)
                if (glm::dot(curve.keys[k].value, curve.keys[k - 1].value) < 0.0f) curve.keys[k].value *= -1.0f;
        }
        // An explicit length is not compared with the keys. With keys up to 0.5, a length of 1
        // holds the last pose for the second half, and a length of 0.25 leaves the later part
        // unplayed.
        clip->length = GetNumber(json, "length", source, "", false, lastKey);
        if (!std::isfinite(clip->length) || clip->length < 0.0f) Fail(source, "length", "must be 0 or more");
        // A clip of a single pose still needs a span so normalized time can advance.
        if (clip->length < 1e-4f) clip->length = 1e-4f;
        return clip;
    } catch (const AssetError& e) {
        error = e.text;
    } catch (const nlohmann::json::exception& e) {
        // The library's message does not know which asset was parsed, so the source is put in
        // front of it.
        error = source + ": " + e.what();
    }
    return nullptr;
}

// A read failure returns early with the reader's error and a null clip. Otherwise the path doubles
// as the source name in parse errors.
ClipLoadResult LoadAnimationClip(const std::string& path) {
    ClipLoadResult result;
    nlohmann::json json;
    if (!AnimDetail::ReadAssetJson(path, json, result.error)) return result;
    result.clip = AnimationClip::FromJson(json, path, result.error);
    return result;
}

}  // namespace Engine
