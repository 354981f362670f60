#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace Engine {

// Project-wide physics settings and queries against the current PhysicsWorld.
class Physics {
public:
    static constexpr uint32_t AllLayers = 0xffffffffu;
    // Every layer except "Ignore Raycast" (layer 2).
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);

    // The collision matrix: whether objects on layers a and b pass through
    // each other. Out-of-range layers are refused with a log line.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static bool LayersCollide(int a, int b);
    // Puts the matrix back to "everything collides".
    static void ResetLayerCollisionMatrix();

    // Whether queries report triggers when they pass UseGlobal (default true).
    static inline bool queriesHitTriggers = true;

    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);

    // The nearest hit along the ray, or false. Needs a current PhysicsWorld.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, each once.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Allocation-free form: fills at most `capacity` results, answers the count.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                     uint32_t layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace Engine
