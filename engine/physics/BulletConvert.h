/*
 * Small inline conversions between the two math libraries, plus a pose comparison with a
 * tolerance.
 */
#pragma once

// Conversions between the engine's glm types and Bullet's (internal to the physics module).

#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
// Bullet takes w last while glm's constructor takes it first, so the order differs in each
// direction.
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 ToVec(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion ToQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// Positions may differ by about 1e-5 units. The absolute value is needed because q and -q are the
// same rotation.
inline bool SamePose(const Vector3& p0, const Quaternion& q0, const Vector3& p1, const Quaternion& q1) {
    const Vector3 d = p0 - p1;
    if (glm::dot(d, d) > 1e-10f) return false;
    return std::abs(glm::dot(q0, q1)) > 1.0f - 1e-7f;
}

}  // namespace Engine::PhysicsDetail
