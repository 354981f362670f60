// Ray and overlap queries against the colliders of a physics world.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// The filter shared by both queries, applied per collider. The range test comes before the shift,
// which is undefined for 32 or more. With DefaultRaycastLayers, layer 2 gives the bit 4, which
// that mask lacks, so the collider is refused.
bool Accepts(const Collider* c, uint32_t layerMask, bool hitTriggers) {
    if (!c) return false;
    if (c->IsTrigger() && !hitTriggers) return false;
    const int layer = c->GetGameObject()->Layer();
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

// An explicit Collide wins over the global setting, which is read when the query starts; a value
// other than Collide or UseGlobal leaves triggers out.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

}  // namespace

// On false, hit is left as the caller passed it.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    Flush();
    float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
    Vector3 dir = direction / length;
    // The default distance is infinity, which would give the ray an infinite end point. The cap
    // means hits beyond 1,000,000 units are not found.
    float distance = std::min(maxDistance, 1e6f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = 0;
        bool hitTriggers = true;
        Collider* collider = nullptr;
        // Lets through objects that have a shape and leaves layers to addSingleResult, since the
        // children of one compound may be on different layers.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Describe(static_cast<const btCollisionObject*>(proxy->m_clientObject)).hasShape;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
            int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            const btCollisionObject* object = result.m_collisionObject;
            // For a compound the index names the child that was hit. For other shapes, such as a
            // triangle mesh, it can mean something else, so it is dropped.
            if (object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) child = -1;
            Collider* c = ResolveCollider(object, child);
            // Returning the unchanged fraction leaves the ray at its length, so a refused collider
            // doesn't hide one behind it.
            if (!Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
        }
    } callback(from, to);
    callback.mask = layerMask;
    callback.hitTriggers = HitTriggers(triggers);
    Bullet().rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.collider) return false;
    hit.point = ToVec(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToVec(callback.m_hitNormalWorld));
    // The fraction is of the capped length: 0.25 on a ray of 100 gives 25, however long the
    // direction vector was.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.collider;
    hit.rigidbody = callback.collider->AttachedRigidbody();
    hit.transform = callback.collider->GetTransform();
    return true;
}

// Results come in the order Bullet reports them, not by distance, and once the array is full
// further colliders are dropped.
int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity,
                                uint32_t layerMask, QueryTriggerInteraction triggers) {
    Flush();
    if (!(radius >= 0.0f) || capacity <= 0 || !results) return 0;
    // A radius of 0 is allowed and becomes a tiny sphere, which serves as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        uint32_t mask = 0;
        bool hitTriggers = true;
        Collider** out = nullptr;
        int capacity = 0;
        int count = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Describe(static_cast<const btCollisionObject*>(proxy->m_clientObject)).hasShape;
        }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // The probe can be on either side of the reported pair, so the other side's object and
            // child index are picked together.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* object = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            int child = firstIsProbe ? i1 : i0;
            if (object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) child = -1;
            Collider* c = ResolveCollider(object, child);
            if (!Accepts(c, mask, hitTriggers) || count >= capacity) return 0;
            // Bullet reports each contact point, so one collider can arrive several times. The
            // scan covers only the results found so far.
            for (int k = 0; k < count; ++k)
                if (out[k] == c) return 0;
            out[count++] = c;
            return 0;
        }
    } callback;
    callback.probe = &probe;
    callback.mask = layerMask;
    callback.hitTriggers = HitTriggers(triggers);
    callback.out = results;
    callback.capacity = capacity;
    Bullet().contactTest(&probe, callback);
    return callback.count;
}
}  // namespace Engine
