#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <bit>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

// What the physics world's files share about its collision objects: which
// component owns an object, its layer, and guarded component callbacks.
namespace Engine::PhysicsDetail {

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;

inline Collider* ResolveCollider(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kKindCollider) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() == kKindBody)
        return static_cast<Rigidbody*>(object->getUserPointer())->ColliderForChild(childIndex);
    return nullptr;
}

// One layer rule for contacts, triggers and queries: every collider uses the
// layer of its own object, also as a child of a body's compound.
inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// Whether any layer of one set may touch any layer of the other.
inline bool LayerSetsCollide(uint32_t a, uint32_t b) {
    for (uint32_t restA = a; restA; restA &= restA - 1) {
        const int la = std::countr_zero(restA);
        for (uint32_t restB = b; restB; restB &= restB - 1)
            if (Physics::LayersCollide(la, std::countr_zero(restB))) return true;
    }
    return false;
}

struct ObjectInfo {
    uint32_t layers = 0;  // the layers of its colliders
    bool trigger = false;
    bool hasShape = true;
    bool dynamic = false;
    const Rigidbody* body = nullptr;
};

inline ObjectInfo Describe(const btCollisionObject* object) {
    ObjectInfo info;
    if (object->getUserIndex() == kKindBody) {
        auto* rb = static_cast<const Rigidbody*>(object->getUserPointer());
        info.layers = rb->LayerSet();
        info.hasShape = !rb->AttachedColliders().empty();
        info.dynamic = !rb->IsKinematic();
        info.body = rb;
    } else if (object->getUserIndex() == kKindCollider) {
        auto* c = static_cast<const Collider*>(object->getUserPointer());
        info.layers = LayerBit(c->FilterLayer());
        info.trigger = c->IsTrigger();
        info.body = c->AttachedRigidbody();
    } else {
        info.hasShape = false;
    }
    return info;
}

inline std::string PathOf(const Component* c) {
    return c && c->GetGameObject() ? c->GetGameObject()->Path() : std::string("?");
}

template <typename Fn>
void Guard(Component* c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        Log::Error("{} in {} of '{}': {}", hook, c->TypeName(), PathOf(c), error.what());
    }
}

}  // namespace Engine::PhysicsDetail
