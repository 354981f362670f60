/*
 * Forwards gravity, raycasts and sphere overlaps to the current PhysicsWorld, and itself keeps the
 * table of which layers collide. That table is shared by the whole process rather than tied to a
 * world, so it can be edited before one exists. An edit changes the table first and then, if a
 * world is current, notifies PhysicsRegistration. Without a world, queries find nothing.
 */
#include "engine/physics/Physics.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsRegistration.h"

namespace Engine {

namespace {

// Row a, bit b: layers a and b collide.
std::array<uint32_t, 32>& Matrix() {
    // Built on first use, with all bits set so that every pair collides by default.
    static std::array<uint32_t, 32> matrix = [] {
        std::array<uint32_t, 32> m{};
        m.fill(0xffffffffu);
        return m;
    }();
    return matrix;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

}  // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", a, b);
        return;
    }
    auto& m = Matrix();
    if (ignore) {
        // Both rows change so the matrix stays symmetric and LayersCollide gives the same answer
        // in either argument order: ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
        m[static_cast<size_t>(a)] &= ~(1u << b);
        m[static_cast<size_t>(b)] &= ~(1u << a);
    } else {
        m[static_cast<size_t>(a)] |= 1u << b;
        m[static_cast<size_t>(b)] |= 1u << a;
    }
    if (PhysicsWorld* world = PhysicsWorld::Current()) PhysicsRegistration::LayerMatrixChanged(*world, ignore ? -1 : a);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return ValidLayer(a) && ValidLayer(b) && !LayersCollide(a, b); }

bool Physics::LayersCollide(int a, int b) {
    // Out-of-range layers count as colliding; checking first also keeps the index and shift below
    // 32.
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (Matrix()[static_cast<size_t>(a)] & (1u << b)) != 0;
}

void Physics::ResetLayerCollisionMatrix() {
    Matrix().fill(0xffffffffu);
    if (PhysicsWorld* world = PhysicsWorld::Current())
        for (int layer = 0; layer < 32; ++layer) PhysicsRegistration::LayerMatrixChanged(*world, layer);
}

Vector3 Physics::Gravity() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->Gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SetGravity(gravity);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = PhysicsWorld::Current();
    // Without a world, hit is left untouched.
    return world && world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out(64);
    for (;;) {
        int count = OverlapSphereNonAlloc(center, radius, out.data(), static_cast<int>(out.size()), layerMask, triggers);
        // A full buffer may have cut results off, so only a count below capacity is accepted:
        // exactly 64 hits cause a second query with room for 128.
        if (count < static_cast<int>(out.size())) {
            out.resize(static_cast<size_t>(count));
            return out;
        }
        out.resize(out.size() * 2);
    }
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int capacity,
                                   uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->OverlapSphere(center, radius, results, capacity, layerMask, triggers) : 0;
}

}  // namespace Engine
