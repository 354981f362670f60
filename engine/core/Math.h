#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

// Engine conventions: Y up, Z forward (the depth axis), X right, left-handed.
// Euler angles are in degrees and apply Z, then X, then Y. Positive rotation
// about Y turns +Z toward +X.
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm stores (w, x, y, z); construct with Quaternion(w, x, y, z)
using Matrix4x4 = glm::mat4;

// Linear RGBA in 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
};

// Helpers with the engine conventions above. Angles in degrees unless named
// otherwise. They also live directly in Engine (Engine::Lerp == Engine::Math::Lerp).
namespace Math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Epsilon = 1e-6f;

// Rotation by z degrees about Z, then x about X, then y about Y (q = qY * qX * qZ).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// The Euler angles of `q`, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
// The rotation that turns +Z to `forward` and +Y as close to `up` as possible.
// A zero forward gives the identity; forward parallel to up picks another up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f));
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The shortest rotation turning `from` to `to` (identity for zero vectors).
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Degrees between two rotations (0..180) or two directions (0..180; 0 when one is zero).
float Angle(const Quaternion& a, const Quaternion& b);
float Angle(const Vector3& from, const Vector3& to);
// Angle from `from` to `to`, negative when the turn about `axis` is clockwise.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped to 0..1
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Vector3 Normalize(const Vector3& v);  // zero stays zero
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

inline float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return Color(LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
                 LerpUnclamped(a.a, b.a, t));
}
inline Color LerpUnclamped(const Color& a, const Color& b, float t) {
    return Color(LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
                 LerpUnclamped(a.a, b.a, t));
}
// Where `value` lies between a and b, clamped to 0..1 (0 when a == b).
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
// `t` wrapped into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
// The shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
// Critically damped approach of `target` (velocity is kept by the caller between calls).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 3.4e38f);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = 3.4e38f);
// Equal within a tolerance scaled to the values' size.
bool Approximately(float a, float b);
inline float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

}  // namespace Math

using Math::Angle;
using Math::AngleAxis;
using Math::Approximately;
using Math::Clamp;
using Math::Clamp01;
using Math::ClampMagnitude;
using Math::DeltaAngle;
using Math::Euler;
using Math::EulerAngles;
using Math::FromToRotation;
using Math::InverseLerp;
using Math::Lerp;
using Math::LerpAngle;
using Math::LerpUnclamped;
using Math::LookRotation;
using Math::MoveTowards;
using Math::PingPong;
using Math::Repeat;
using Math::RotateTowards;
using Math::SignedAngle;
using Math::Slerp;
using Math::SlerpUnclamped;
using Math::SmoothDamp;

}  // namespace Engine
