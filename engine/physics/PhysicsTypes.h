#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// How AddForce and its relatives read their argument (m: mass, dt: the fixed step):
//   Force           newtons, applied over the next step: dv = F dt / m
//   Acceleration    m/s^2 over the next step, mass ignored: dv = a dt
//   Impulse         N s, at once: dv = J / m
//   VelocityChange  m/s, at once, mass ignored: dv = v
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Bit flags that freeze motion along or about world axes.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : uint8_t { UseGlobal, Ignore, Collide };

enum class PhysicMaterialCombine : uint8_t { Average, Minimum, Multiply, Maximum };

// Surface of a collider. Two touching colliders combine their values with the
// higher-ranked of their two combine modes (Maximum > Multiply > Minimum > Average).
struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;  // recorded; the solver uses one friction coefficient (dynamic)
    float bounciness = 0.0f;      // 0..1
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};  // points away from the other collider, toward this one
    float separation = 0.0f;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a contact callback receives: the other side of the contact. Valid only
// during the callback.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its rigid body, or null when static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity{0.0f};  // other's velocity minus this one's, at impact (enter) or before the step
    const ContactPoint* contacts = nullptr;  // none on exit
    int contactCount = 0;

    const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

}  // namespace Engine
