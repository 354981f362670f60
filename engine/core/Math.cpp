/*
 * Implements rotation, angle, interpolation and smoothing maths as free functions without stored
 * state; both SmoothDamp versions keep their speed in the caller's velocity reference. Euler
 * composes AngleAxis turns and EulerAngles takes them apart again, while LerpAngle finds the short
 * way round through DeltaAngle and Repeat. Degenerate input such as zero vectors, equal bounds or
 * a non-positive length gets a fixed answer instead of a division by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math {

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and the next line lifts it to 330.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative can round up to 360
    return r;
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float length = glm::length(axis);
    if (length < Epsilon) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

Quaternion Euler(float x, float y, float z) {
    const Quaternion qx = AngleAxis(x, Vector3(1, 0, 0));
    const Quaternion qy = AngleAxis(y, Vector3(0, 1, 0));
    const Quaternion qz = AngleAxis(z, Vector3(0, 0, 1));
    // The rightmost factor acts on a vector first. EulerAngles inverts exactly this order, so the
    // two must change together.
    return qy * qx * qz;
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element equals -sin(x). The limit below is reached about 0.06 degrees from vertical,
    // where cos(x) is too small for the other two angles to be read reliably.
    const float r12 = m[2][1];
    float x, y, z;
    if (std::fabs(r12) < 0.9999995f) {
        x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
        x = r12 < 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
        // With x at 90 only y - z can be recovered: Euler(90, 50, 20) comes back as (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return Vector3(Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg));
}

Vector3 Normalize(const Vector3& v) {
    float length = glm::length(v);
    // LookRotation and FromToRotation compare the result with an exact zero vector, so very short
    // input must give precisely zero.
    return length < 1e-5f ? Vector3(0.0f) : v / length;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float length = glm::length(v);
    return length > maxLength && length > 0.0f ? v * (maxLength / length) : v;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = Normalize(forward);
    if (z == Vector3(0.0f)) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    Vector3 x = glm::cross(up, z);
    // up is not normalized, so a zero or very short up also lands here.
    if (glm::length(x) < 1e-5f) {
        // Forward along up: any up that is not parallel will do.
        Vector3 other = std::fabs(z.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, std::fabs(z.z) < 0.9f ? 1.0f : 0.0f);
        if (other == Vector3(0.0f)) other = Vector3(1, 0, 0);
        x = glm::cross(other, z);
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalize(from), b = Normalize(to);
    if (a == Vector3(0.0f) || b == Vector3(0.0f)) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    float d = glm::dot(a, b);
    if (d > 1.0f - 1e-6f) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    if (d < -1.0f + 1e-6f) {
        // Opposite directions have no usable cross product, but any perpendicular axis serves for
        // the half turn. Y replaces X as the helper when a itself lies along X.
        Vector3 axis = glm::cross(Vector3(1, 0, 0), a);
        if (glm::length(axis) < 1e-5f) axis = glm::cross(Vector3(0, 1, 0), a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vector3 axis = glm::cross(a, b);
    // For an angle t, 1 + cos t and sin t have the ratio of cos(t/2) to sin(t/2), so normalizing
    // gives the half-angle quaternion without trigonometry. At 90 degrees (1, axis) becomes
    // (0.707, 0.707 * axis).
    Quaternion q(1.0f + d, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the absolute value picks the smaller angle. The dot
    // product is the cosine of half that angle.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // One float step below 1 would otherwise read as about 0.04 degrees, and RotateTowards tests
    // for exactly 0.
    if (d > 1.0f - 1e-7f) return 0.0f;
    return 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
}

float Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    float c = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(c) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.0f ? -angle : angle;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // 30 of 90 degrees is t = 1/3. The cap at 1 prevents overshoot; a negative step turns away
    // from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    // Also works for a > b: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float length = glm::length(d);
    // The zero test matters when maxDistance is negative: the first test then fails and the
    // division below would be by zero.
    if (length <= maxDistance || length == 0.0f) return target;
    return current + d / length * maxDistance;
}

float Repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // floor rounds down, so negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    t = Repeat(t, length * 2.0f);
    // Rises and falls as a triangle wave: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and stays within 0..1 for any non-negative x, so a long frame cannot
    // make the motion blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Shortening the distance is what limits the speed. The target then moves along with it, so
    // the overshoot test needs originalTarget.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // output equals the target by now, so the velocity becomes 0; the guard avoids 0 / 0.
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 adjustedTarget = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = adjustedTarget + (change + temp) * decay;
    // Positive when output lies beyond the target as seen from current.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Vector3(0.0f);
    }
    return output;
}

bool Approximately(float a, float b) {
    // The fixed 8e-6 applies up to magnitude 8; beyond that the tolerance grows, to 0.001 at 1000.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

}  // namespace Engine::Math
