#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

PhysicsWorld* g_current = nullptr;

// A point counts as a new contact when closer than this; a pair already in
// contact stays so while Bullet keeps any point (breaking threshold), which
// gives the enter/exit decision a little hysteresis.
constexpr float kEnterDistance = 0.005f;
constexpr float kKeepDistance = 0.04f;

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;

Collider* ResolveCollider(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kKindCollider) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() == kKindBody)
        return static_cast<Rigidbody*>(object->getUserPointer())->ColliderForChild(childIndex);
    return nullptr;
}

struct ObjectInfo {
    int layer = 0;
    bool trigger = false;
    bool hasShape = true;
    bool dynamic = false;
    const Rigidbody* body = nullptr;
};

ObjectInfo Describe(const btCollisionObject* object) {
    ObjectInfo info;
    if (object->getUserIndex() == kKindBody) {
        auto* rb = static_cast<const Rigidbody*>(object->getUserPointer());
        info.layer = rb->GetGameObject()->Layer();
        info.hasShape = !rb->AttachedColliders().empty();
        info.dynamic = !rb->IsKinematic();
        info.body = rb;
    } else if (object->getUserIndex() == kKindCollider) {
        auto* c = static_cast<const Collider*>(object->getUserPointer());
        info.layer = c->GetGameObject()->Layer();
        info.trigger = c->IsTrigger();
        info.body = c->AttachedRigidbody();
    } else {
        info.hasShape = false;
    }
    return info;
}

float Combine(float a, float b, PhysicMaterialCombine mode) {
    switch (mode) {
        case PhysicMaterialCombine::Average: return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
    Collider* a = ResolveCollider(w0->getCollisionObject(), index0);
    Collider* b = ResolveCollider(w1->getCollisionObject(), index1);
    if (!a || !b) return false;
    const PhysicMaterial& ma = a->Material();
    const PhysicMaterial& mb = b->Material();
    cp.m_combinedFriction =
        Combine(ma.dynamicFriction, mb.dynamicFriction, std::max(ma.frictionCombine, mb.frictionCombine));
    cp.m_combinedRestitution =
        Combine(ma.bounciness, mb.bounciness, std::max(ma.bounceCombine, mb.bounceCombine));
    return true;
}

std::string PathOf(const Component* c) {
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

}  // namespace

// Writes transforms parents first, so a child body's world pose is not
// shifted by its parent written after it.
class PhysicsWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), m_owner(owner) {}
    void synchronizeMotionStates() override {
        for (Rigidbody* rb : m_owner.m_bodies) {
            btRigidBody* body = rb->Body();
            if (rb->m_inWorld && body && body->isActive() && !body->isStaticOrKinematicObject())
                synchronizeSingleMotionState(body);
        }
    }
    // Bullet files a body as static when it is added without mass (a body
    // that was kinematic then) and never simulates it after it gains one.
    void Simulate(btRigidBody* body) {
        if (m_nonStaticRigidBodies.findLinearSearch(body) == m_nonStaticRigidBodies.size())
            m_nonStaticRigidBodies.push_back(body);
    }

private:
    PhysicsWorld& m_owner;
};

class PhysicsWorld::FilterCallback final : public btOverlapFilterCallback {
public:
    explicit FilterCallback(PhysicsWorld& owner) : m_owner(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return m_owner.ShouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    PhysicsWorld& m_owner;
};

PhysicsWorld::PhysicsWorld(World& world) : m_scene(world), m_previous(g_current) {
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<DynamicsWorld>(*this, m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                              m_config.get());
    m_world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Static objects do not move unless game code moves them; those are updated one by one.
    m_world->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = m_world->getSolverInfo();
    info.m_numIterations = m_solverIterations;
    // Joint chains stand with a randomised row order (see the physics notes).
    info.m_solverMode |= SOLVER_RANDMIZE_ORDER;
    m_filter = std::make_unique<FilterCallback>(*this);
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    gContactAddedCallback = &ContactAdded;

    m_points.reserve(1024);
    m_scan.reserve(1024);
    m_next.reserve(256);
    m_touching.reserve(256);
    m_nextTouching.reserve(256);
    m_events.reserve(512);
    m_contactScratch.reserve(64);
    m_slots.reserve(256);
    m_standalone.reserve(256);
    m_bodies.reserve(128);

    g_current = this;
    FrameLoop& loop = world.Loop();
    m_hooks.push_back(loop.AddHook(FramePhase::PhysicsStep, [this] { Step(Time::fixedDeltaTime); }));
    m_hooks.push_back(loop.AddHook(FramePhase::PhysicsCallbacks, [this] { DeliverEvents(); }, kDeliverEventsOrder));
}

PhysicsWorld::~PhysicsWorld() {
    for (HookHandle hook : m_hooks) m_scene.Loop().RemoveHook(hook);
    // Components outlive the simulation here: detach them quietly.
    for (Joint* joint : m_joints) {
        joint->Destroy(*this);
        joint->m_world = nullptr;
    }
    m_joints.clear();
    for (Collider* c : m_standalone)
        if (c->m_object) m_world->removeCollisionObject(c->m_object.get());
    m_standalone.clear();
    for (Collider* c : m_slots) {
        if (!c) continue;
        c->m_world = nullptr;
        c->m_body = nullptr;
        c->m_slot = -1;
        c->m_object.reset();
    }
    for (Rigidbody* rb : m_bodies) {
        if (rb->m_inWorld) m_world->removeRigidBody(rb->m_body.get());
        rb->m_inWorld = false;
        rb->m_world = nullptr;
        rb->m_colliders.clear();
        rb->m_joints.clear();
        rb->m_structureDirty = true;
    }
    m_bodies.clear();
    if (gContactAddedCallback == &ContactAdded && !m_previous) gContactAddedCallback = nullptr;
    if (g_current == this) g_current = m_previous;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() { return *m_world; }

Vector3 PhysicsWorld::Gravity() const { return ToVec(m_world->getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    m_world->setGravity(ToBt(gravity));
    for (Rigidbody* rb : m_bodies)
        if (rb->m_inWorld) rb->ApplyGravityFlag();
}

void PhysicsWorld::SetSolverIterations(int iterations) {
    m_solverIterations = std::max(1, iterations);
    m_world->getSolverInfo().m_numIterations = m_solverIterations;
}

// ---- registration -----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->m_world) return;
    c->m_world = this;
    if (!m_freeSlots.empty()) {
        c->m_slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_slots[static_cast<size_t>(c->m_slot)] = c;
    } else {
        c->m_slot = static_cast<int>(m_slots.size());
        m_slots.push_back(c);
    }
    c->m_shapeDirty = true;
    m_pendingColliders.push_back(c);
    m_structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (c->m_world != this) return;
    m_pendingColliders.push_back(c);
    m_structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->m_world != this) return;
    PurgePairsOf(c->m_slot);
    DetachCollider(c);
    if (c->m_shape) m_graveyard.push_back(std::move(c->m_shape));
    m_pendingColliders.erase(std::remove(m_pendingColliders.begin(), m_pendingColliders.end(), c),
                             m_pendingColliders.end());
    m_slots[static_cast<size_t>(c->m_slot)] = nullptr;
    m_freeSlots.push_back(c->m_slot);
    c->m_slot = -1;
    c->m_world = nullptr;
    c->m_shapeDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->m_world) return;
    rb->m_world = this;
    rb->m_structureDirty = true;
    int depth = 0;
    for (GameObject* go = rb->GetGameObject()->Parent(); go; go = go->Parent()) ++depth;
    rb->m_depth = depth;
    m_bodies.push_back(rb);
    m_bodiesSorted = false;
    m_pendingBodies.push_back(rb);
    m_structureDirty = true;
}

void PhysicsWorld::BodyTurnedDynamic(Rigidbody* rb) {
    if (rb->m_world == this && rb->m_inWorld && rb->m_body) m_world->Simulate(rb->m_body.get());
}

void PhysicsWorld::BodyChanged(Rigidbody* rb) {
    if (rb->m_world != this) return;
    rb->m_structureDirty = true;
    m_structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->m_world != this) return;
    std::vector<Joint*> joints = rb->m_joints;
    for (Joint* joint : joints) {
        joint->Destroy(*this);
        joint->m_dirty = true;
    }
    if (rb->m_inWorld) m_world->removeRigidBody(rb->m_body.get());
    rb->m_inWorld = false;
    // Its colliders move to the next body up, or become static.
    for (Collider* c : rb->m_colliders) {
        c->m_body = nullptr;
        c->m_childIndex = -1;
        m_pendingColliders.push_back(c);
    }
    for (Collider* c : m_standalone)
        if (c->m_body == rb) m_pendingColliders.push_back(c);
    for (Collider* c : m_pendingColliders)
        if (c->m_body == rb) c->m_body = nullptr;
    rb->m_colliders.clear();
    rb->m_compound.reset();
    rb->m_structureDirty = true;
    m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), rb), m_bodies.end());
    m_pendingBodies.erase(std::remove(m_pendingBodies.begin(), m_pendingBodies.end(), rb), m_pendingBodies.end());
    rb->m_world = nullptr;
    // Standalone triggers that followed this body must not keep a dangling pointer.
    for (Collider* c : m_standalone)
        if (c->m_body == rb) c->m_body = nullptr;
    m_structureDirty = true;
}

void PhysicsWorld::AddJoint(Joint* joint) {
    if (joint->m_world) return;
    joint->m_world = this;
    joint->m_dirty = true;
    m_joints.push_back(joint);
    m_structureDirty = true;
}

void PhysicsWorld::RemoveJoint(Joint* joint) {
    if (joint->m_world != this) return;
    joint->Destroy(*this);
    m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), joint), m_joints.end());
    joint->m_world = nullptr;
}

void PhysicsWorld::JointChanged(Joint* joint) {
    if (joint->m_world != this) return;
    joint->m_dirty = true;
    m_structureDirty = true;
}

Rigidbody* PhysicsWorld::FindBodyFor(Collider* c) const {
    for (GameObject* go = c->GetGameObject(); go; go = go->Parent()) {
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        if (rb && rb->m_world == this) return rb;
    }
    return nullptr;
}

void PhysicsWorld::DetachCollider(Collider* c) {
    DropStandalone(c);
    if (c->m_body) {
        Rigidbody* rb = c->m_body;
        auto& list = rb->m_colliders;
        auto it = std::find(list.begin(), list.end(), c);
        if (it != list.end()) {
            list.erase(it);
            rb->m_structureDirty = true;
            m_structureDirty = true;
        }
    }
    c->m_body = nullptr;
    c->m_childIndex = -1;
}

void PhysicsWorld::DropStandalone(Collider* c) {
    if (!c->m_object) return;
    m_world->removeCollisionObject(c->m_object.get());
    c->m_object.reset();
    m_standalone.erase(std::remove(m_standalone.begin(), m_standalone.end(), c), m_standalone.end());
}

void PhysicsWorld::BuildStandalone(Collider* c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c->m_shape.get());
    const Transform* t = c->GetTransform();
    c->m_lastPosition = t->Position();
    c->m_lastRotation = t->Rotation();
    object->setWorldTransform(
        ToBt(c->m_lastPosition + c->m_lastRotation * (c->ShapeOffset() * c->m_builtScale), c->m_lastRotation));
    object->setUserPointer(c);
    object->setUserIndex(kKindCollider);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c->m_body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    object->setCollisionFlags(flags);
    object->setFriction(c->Material().dynamicFriction);
    object->setRestitution(c->Material().bounciness);
    object->forceActivationState(c->m_body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    m_world->addCollisionObject(object.get(), 1, -1);
    c->m_object = std::move(object);
    m_standalone.push_back(c);
}

void PhysicsWorld::AttachCollider(Collider* c) {
    Rigidbody* rb = FindBodyFor(c);
    const bool standalone = c->IsTrigger() || !rb;
    const bool sameHome = c->m_shape && !c->m_shapeDirty &&
                          (standalone ? (c->m_object && c->m_body == rb) : (!c->m_object && c->m_body == rb));
    if (sameHome) return;
    DetachCollider(c);
    if (c->m_shape) m_graveyard.push_back(std::move(c->m_shape));
    c->m_builtScale = c->GetTransform()->LossyScale();
    if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        bool dynamicOwner = rb && !rb->IsKinematic() && !c->IsTrigger();
        bool wantsMesh = !mesh->m_convex && !mesh->m_indices.empty();
        if (dynamicOwner && wantsMesh)
            Log::Error("MeshCollider on '{}': a triangle mesh cannot move with a dynamic body; using its convex hull",
                       PathOf(c));
        mesh->m_forceHull = dynamicOwner;
    }
    c->m_shape = c->BuildShape(c->m_builtScale);
    c->m_shapeDirty = false;
    c->m_body = rb;
    if (standalone) {
        BuildStandalone(c);
    } else {
        rb->m_colliders.push_back(c);
        rb->m_structureDirty = true;
    }
}

void PhysicsWorld::SortBodies() {
    std::stable_sort(m_bodies.begin(), m_bodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->m_depth < b->m_depth; });
    m_bodiesSorted = true;
}

void PhysicsWorld::Flush() {
    if (!m_structureDirty) return;
    m_structureDirty = false;
    // New bodies claim the colliders below them.
    if (!m_pendingBodies.empty()) {
        std::vector<Rigidbody*> bodies;
        bodies.swap(m_pendingBodies);
        for (Rigidbody* rb : bodies) {
            if (rb->m_world != this) continue;
            for (Collider* c : rb->GetGameObject()->GetComponentsInChildren<Collider>(true))
                if (c->m_world == this && FindBodyFor(c) == rb && c->m_body != rb) m_pendingColliders.push_back(c);
        }
    }
    while (!m_pendingColliders.empty()) {
        std::vector<Collider*> colliders;
        colliders.swap(m_pendingColliders);
        for (Collider* c : colliders)
            if (c->m_world == this) AttachCollider(c);
    }
    for (Rigidbody* rb : m_bodies) {
        if (!rb->m_structureDirty) continue;
        // Keep compound order stable: hierarchy order of the colliders.
        rb->Rebuild(*this);
        for (Joint* joint : rb->m_joints) joint->m_dirty = true;
    }
    if (!m_bodiesSorted) SortBodies();
    for (Joint* joint : m_joints) {
        if (!joint->m_dirty) continue;
        Rigidbody* own = joint->m_body;
        Rigidbody* other = joint->ConnectedBody();
        if (!own || own->m_world != this || !own->m_inWorld) continue;
        if (other && (other->m_world != this || !other->m_inWorld)) continue;
        joint->Destroy(*this);
        joint->Build(*this);
        joint->m_dirty = false;
    }
    m_graveyard.clear();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    return ResolveCollider(object, childIndex);
}

bool PhysicsWorld::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    ObjectInfo ia = Describe(a);
    ObjectInfo ib = Describe(b);
    if (!ia.hasShape || !ib.hasShape) return false;
    if (ia.body && ia.body == ib.body) return false;
    if (!Physics::LayersCollide(ia.layer, ib.layer)) return false;
    if (ia.trigger || ib.trigger) return ia.body || ib.body;
    return ia.dynamic || ib.dynamic;
}

void PhysicsWorld::LayerMatrixChanged(int relaxedLayer) {
    m_matrixDirty = true;
    if (relaxedLayer >= 0 && relaxedLayer < 32) m_relaxedLayers |= 1u << relaxedLayer;
}

void PhysicsWorld::RefilterPairs() {
    struct Remover : btOverlapCallback {
        const PhysicsWorld* world;
        bool processOverlap(btBroadphasePair& pair) override {
            return !world->ShouldCollide(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                         static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        }
    } remover;
    remover.world = this;
    m_broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&remover, m_dispatcher.get());
    for (int layer = 0; layer < 32; ++layer)
        if (m_relaxedLayers & (1u << layer)) AddMissingPairs(layer);
    m_relaxedLayers = 0;
    m_matrixDirty = false;
}

void PhysicsWorld::AddMissingPairs(int layer) {
    struct Adder : btBroadphaseAabbCallback {
        btBroadphaseProxy* self = nullptr;
        btOverlappingPairCache* cache = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            if (proxy != self && !cache->findPair(self, const_cast<btBroadphaseProxy*>(proxy)))
                cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } adder;
    adder.cache = m_broadphase->getOverlappingPairCache();
    btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (Describe(object).layer != layer || !object->getBroadphaseHandle()) continue;
        adder.self = object->getBroadphaseHandle();
        m_broadphase->aabbTest(adder.self->m_aabbMin, adder.self->m_aabbMax, adder);
    }
}

// ---- stepping ---------------------------------------------------------------

void PhysicsWorld::SyncFromTransforms() {
    for (Rigidbody* rb : m_bodies) {
        if (!rb->m_inWorld) continue;
        btRigidBody* body = rb->m_body.get();
        rb->m_earlierVelocity = rb->m_preStepVelocity;
        if (rb->m_isKinematic) {
            rb->m_preStepVelocity = ToVec(body->getLinearVelocity());
            continue;  // Bullet reads its pose from the motion state
        }
        const Transform* t = rb->GetTransform();
        Vector3 p = t->Position();
        Quaternion q = t->Rotation();
        if (!SamePose(p, q, rb->m_lastPosition, rb->m_lastRotation)) {
            // Game code moved it: teleport.
            btTransform pose = ToBt(p + q * rb->m_centerOfMass, q);
            body->setCenterOfMassTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
            m_world->updateSingleAabb(body);
            rb->m_lastPosition = p;
            rb->m_lastRotation = q;
        }
        rb->ClampAngularVelocity();
        rb->m_preStepVelocity = ToVec(body->getLinearVelocity());
    }
    for (Collider* c : m_standalone) {
        const Transform* t = c->GetTransform();
        Vector3 p = t->Position();
        Quaternion q = t->Rotation();
        if (SamePose(p, q, c->m_lastPosition, c->m_lastRotation)) continue;
        c->m_lastPosition = p;
        c->m_lastRotation = q;
        c->m_object->setWorldTransform(ToBt(p + q * (c->ShapeOffset() * c->m_builtScale), q));
        m_world->updateSingleAabb(c->m_object.get());
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f)) return;
    Flush();
    if (m_matrixDirty) RefilterPairs();
    SyncFromTransforms();
    for (Joint* joint : m_joints)
        if (!joint->m_dirty) joint->PreStep(dt);
    m_world->stepSimulation(dt, 0, dt);
    PostStep();
    ScanContacts();
}

void PhysicsWorld::PostStep() {
    for (Rigidbody* rb : m_bodies) {
        if (!rb->m_inWorld) continue;
        if (rb->m_isKinematic) {
            if (rb->m_hasMoveTarget) {
                rb->GetTransform()->SetPositionAndRotation(rb->m_movePosition, rb->m_moveRotation);
                rb->m_lastPosition = rb->m_movePosition;
                rb->m_lastRotation = rb->m_moveRotation;
                rb->m_hasMoveTarget = false;
            }
            continue;
        }
        rb->ClampAngularVelocity();
    }
}

void PhysicsWorld::ScanContacts() {
    m_points.clear();
    m_scan.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            const float distance = pt.getDistance();
            if (distance > kKeepDistance) continue;
            Collider* ca = ResolveCollider(a, pt.m_index0);
            Collider* cb = ResolveCollider(b, pt.m_index1);
            if (!ca || !cb || ca == cb || ca->m_slot < 0 || cb->m_slot < 0) continue;
            const auto sa = static_cast<uint64_t>(ca->m_slot);
            const auto sb = static_cast<uint64_t>(cb->m_slot);
            const uint32_t index = static_cast<uint32_t>(m_points.size());
            m_points.push_back({ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                ToVec(pt.m_normalWorldOnB), distance});
            m_scan.push_back({sa < sb ? (sa << 32 | sb) : (sb << 32 | sa), index, sa > sb});
        }
    }
    std::sort(m_scan.begin(), m_scan.end(), [](const ScanEntry& x, const ScanEntry& y) {
        return x.key != y.key ? x.key < y.key : x.point < y.point;
    });

    m_next.clear();
    for (uint32_t i = 0; i < m_scan.size();) {
        uint32_t j = i;
        bool close = false;
        while (j < m_scan.size() && m_scan[j].key == m_scan[i].key) {
            close = close || m_points[m_scan[j].point].distance < kEnterDistance;
            ++j;
        }
        const uint64_t key = m_scan[i].key;
        Collider* lo = m_slots[static_cast<size_t>(key >> 32)];
        Collider* hi = m_slots[static_cast<size_t>(key & 0xffffffffu)];
        m_next.push_back({key, i, j - i, lo->IsTrigger() || hi->IsTrigger(), close, EventType::None, 0});
        i = j;
    }

    // Diff with the previous step: exits first, then enters, then stays.
    m_events.clear();
    m_nextTouching.clear();
    size_t i = 0, j = 0;
    while (i < m_touching.size() || j < m_next.size()) {
        if (j == m_next.size() || (i < m_touching.size() && m_touching[i].key < m_next[j].key)) {
            const Pair& gone = m_touching[i++];
            if (gone.delivered) m_events.push_back({EventType::Exit, gone.key, gone.trigger, gone.delivered, 0, 0});
        } else if (i == m_touching.size() || m_next[j].key < m_touching[i].key) {
            NextPair& fresh = m_next[j++];
            if (fresh.close) fresh.type = EventType::Enter;
        } else {
            NextPair& kept = m_next[j++];
            const Pair& was = m_touching[i++];
            kept.delivered = was.delivered;
            kept.type = was.delivered == 3 ? EventType::Stay : EventType::Enter;
        }
    }
    for (const NextPair& n : m_next)
        if (n.type == EventType::Enter) m_events.push_back({EventType::Enter, n.key, n.trigger, 0, n.first, n.count});
    for (const NextPair& n : m_next)
        if (n.type == EventType::Stay) m_events.push_back({EventType::Stay, n.key, n.trigger, 3, n.first, n.count});
    for (const NextPair& n : m_next)
        if (n.type != EventType::None) m_nextTouching.push_back({n.key, n.trigger, n.delivered});
    m_touching.swap(m_nextTouching);
    m_cursor = 0;
}

// ---- delivery ---------------------------------------------------------------

void PhysicsWorld::DeliverEvents() {
    ++m_delivering;
    for (m_cursor = 0; m_cursor < m_events.size(); ++m_cursor) {
        const PendingEvent event = m_events[m_cursor];
        if (event.type != EventType::None) Deliver(event);
    }
    m_events.clear();
    m_cursor = 0;
    --m_delivering;
}

void PhysicsWorld::Deliver(const PendingEvent& event) {
    const auto loSlot = static_cast<size_t>(event.key >> 32);
    const auto hiSlot = static_cast<size_t>(event.key & 0xffffffffu);
    auto alive = [&](size_t slot, Collider* c) { return m_slots[slot] == c && c != nullptr; };
    Collider* lo = m_slots[loSlot];
    Collider* hi = m_slots[hiSlot];
    if (!lo || !hi) return;
    if (event.type == EventType::Exit) {
        if (event.delivered & 1) DeliverTo(lo, hi, EventType::Exit, event.trigger, &event);
        if ((event.delivered & 2) && alive(hiSlot, hi) && alive(loSlot, lo))
            DeliverTo(hi, lo, EventType::Exit, event.trigger, &event);
        return;
    }
    auto find = [&]() -> Pair* {
        auto it = std::lower_bound(m_touching.begin(), m_touching.end(), event.key,
                                   [](const Pair& p, uint64_t k) { return p.key < k; });
        return it != m_touching.end() && it->key == event.key ? &*it : nullptr;
    };
    Pair* pair = find();
    if (!pair) return;
    if (event.type == EventType::Enter) {
        if (!(pair->delivered & 1)) {
            pair->delivered |= 1;
            DeliverTo(lo, hi, EventType::Enter, event.trigger, &event);
        }
        pair = find();
        if (!pair || !alive(loSlot, lo) || !alive(hiSlot, hi)) return;
        if (!(pair->delivered & 2)) {
            pair->delivered |= 2;
            DeliverTo(hi, lo, EventType::Enter, event.trigger, &event);
        }
        return;
    }
    DeliverTo(lo, hi, EventType::Stay, event.trigger, &event);
    if (find() && alive(loSlot, lo) && alive(hiSlot, hi)) DeliverTo(hi, lo, EventType::Stay, event.trigger, &event);
}

void PhysicsWorld::DeliverTo(Collider* receiver, Collider* other, EventType type, bool trigger,
                             const PendingEvent* event) {
    GameObject* own = receiver->GetGameObject();
    Rigidbody* body = receiver->m_body;
    GameObject* bodyObject = body && body->GetGameObject() != own ? body->GetGameObject() : nullptr;
    const int receiverSlot = receiver->m_slot;

    Collision collision;
    if (!trigger) {
        collision.collider = other;
        collision.rigidbody = other->m_body;
        collision.gameObject = other->GetGameObject();
        collision.transform = other->GetTransform();
        Vector3 mine = body ? body->m_preStepVelocity : Vector3(0.0f);
        Vector3 theirs = other->m_body ? other->m_body->m_preStepVelocity : Vector3(0.0f);
        collision.relativeVelocity = theirs - mine;
        if (type == EventType::Enter) {
            // Bullet starts resolving a contact while it is still a few
            // millimetres open: report the faster of the last two steps (the impact).
            Vector3 before = (other->m_body ? other->m_body->m_earlierVelocity : Vector3(0.0f)) -
                             (body ? body->m_earlierVelocity : Vector3(0.0f));
            if (glm::dot(before, before) > glm::dot(collision.relativeVelocity, collision.relativeVelocity))
                collision.relativeVelocity = before;
        }
        if (type != EventType::Exit && event && event->count > 0) {
            const bool receiverIsLo = static_cast<uint64_t>(receiverSlot) == (event->key >> 32);
            m_contactScratch.resize(event->count);
            for (uint32_t k = 0; k < event->count; ++k) {
                const ScanEntry& entry = m_scan[event->first + k];
                const PointRecord& rec = m_points[entry.point];
                const bool receiverIsA = receiverIsLo != entry.swapped;
                ContactPoint& cp = m_contactScratch[k];
                cp.point = rec.point;
                cp.normal = receiverIsA ? rec.normalTowardA : -rec.normalTowardA;
                cp.separation = rec.distance;
                cp.thisCollider = receiver;
                cp.otherCollider = other;
            }
            collision.contacts = m_contactScratch.data();
            collision.contactCount = static_cast<int>(event->count);
        }
    }

    auto deliverOn = [&](GameObject* go) {
        if (!go) return;
        const auto& components = go->Components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c->IsDestroyRequested() && type != EventType::Exit) continue;
            // A receiver that went away during an earlier callback gets no further enters or stays.
            if (type != EventType::Exit && receiver->m_world != this) return;
            if (trigger) {
                switch (type) {
                    case EventType::Enter: Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); }); break;
                    case EventType::Stay: Guard(c, "OnTriggerStay", [&] { c->OnTriggerStay(*other); }); break;
                    case EventType::Exit: Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); }); break;
                    case EventType::None: break;
                }
            } else {
                switch (type) {
                    case EventType::Enter:
                        Guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
                        break;
                    case EventType::Stay: Guard(c, "OnCollisionStay", [&] { c->OnCollisionStay(collision); }); break;
                    case EventType::Exit: Guard(c, "OnCollisionExit", [&] { c->OnCollisionExit(collision); }); break;
                    case EventType::None: break;
                }
            }
        }
    };
    deliverOn(own);
    deliverOn(bodyObject);
}

void PhysicsWorld::PurgePairsOf(int slot) {
    if (slot < 0) return;
    const auto s = static_cast<uint64_t>(slot);
    auto involves = [s](uint64_t key) { return (key >> 32) == s || (key & 0xffffffffu) == s; };
    Collider* dying = m_slots[static_cast<size_t>(slot)];
    // Pairs touching now: the survivor gets its exit at once (if it had its enter).
    for (;;) {
        auto it = std::find_if(m_touching.begin(), m_touching.end(), [&](const Pair& p) { return involves(p.key); });
        if (it == m_touching.end()) break;
        const Pair pair = *it;
        m_touching.erase(it);
        const bool dyingIsLo = (pair.key >> 32) == s;
        const uint64_t otherSlot = dyingIsLo ? (pair.key & 0xffffffffu) : (pair.key >> 32);
        const uint8_t survivorBit = dyingIsLo ? 2 : 1;
        Collider* survivor = m_slots[static_cast<size_t>(otherSlot)];
        if (survivor && (pair.delivered & survivorBit))
            DeliverTo(survivor, dying, EventType::Exit, pair.trigger, nullptr);
    }
    // Events of this step not yet delivered.
    for (size_t k = m_cursor; k < m_events.size(); ++k) {
        PendingEvent& event = m_events[k];
        if (event.type == EventType::None || !involves(event.key)) continue;
        const EventType type = event.type;
        event.type = EventType::None;
        if (type != EventType::Exit) continue;
        const bool dyingIsLo = (event.key >> 32) == s;
        const uint64_t otherSlot = dyingIsLo ? (event.key & 0xffffffffu) : (event.key >> 32);
        const uint8_t survivorBit = dyingIsLo ? 2 : 1;
        Collider* survivor = m_slots[static_cast<size_t>(otherSlot)];
        if (survivor && (event.delivered & survivorBit))
            DeliverTo(survivor, dying, EventType::Exit, event.trigger, nullptr);
    }
}

// ---- queries ----------------------------------------------------------------

namespace {

bool Accepts(const Collider* c, uint32_t layerMask, bool hitTriggers) {
    if (!c) return false;
    if (c->IsTrigger() && !hitTriggers) return false;
    int layer = c->GetGameObject()->Layer();
    return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
}

bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    Flush();
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
    Vector3 dir = direction / length;
    float distance = std::min(maxDistance, 1e6f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = 0;
        bool hitTriggers = true;
        Collider* collider = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Describe(static_cast<const btCollisionObject*>(proxy->m_clientObject)).hasShape;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
            int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            const btCollisionObject* object = result.m_collisionObject;
            if (object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) child = -1;
            Collider* c = ResolveCollider(object, child);
            if (!Accepts(c, mask, hitTriggers)) return m_closestHitFraction;
            collider = c;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
        }
    } callback(from, to);
    callback.mask = layerMask;
    callback.hitTriggers = HitTriggers(triggers);
    m_world->rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.collider) return false;
    hit.point = ToVec(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToVec(callback.m_hitNormalWorld));
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.collider;
    hit.rigidbody = callback.collider->AttachedRigidbody();
    hit.transform = callback.collider->GetTransform();
    return true;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity,
                                uint32_t layerMask, QueryTriggerInteraction triggers) {
    Flush();
    if (!(radius >= 0.0f) || capacity <= 0 || !results) return 0;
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
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* object = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            int child = firstIsProbe ? i1 : i0;
            if (object->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) child = -1;
            Collider* c = ResolveCollider(object, child);
            if (!Accepts(c, mask, hitTriggers) || count >= capacity) return 0;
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
    m_world->contactTest(&probe, callback);
    return callback.count;
}

// ---- debug drawing ------------------------------------------------------------

void PhysicsWorld::DrawDebug(const DebugLine& line, bool contacts) {
    if (!line) return;
    Flush();
    struct Drawer : btIDebugDraw {
        const DebugLine* line = nullptr;
        DefaultColors colors;
        Drawer() {
            colors.m_activeObject = btVector3(1, 1, 0);
            colors.m_deactivatedObject = btVector3(0, 1, 0);
            colors.m_wantsDeactivationObject = btVector3(0, 1, 1);
            colors.m_disabledDeactivationObject = btVector3(0.2f, 0.4f, 1);
            colors.m_disabledSimulationObject = btVector3(0.5f, 0.5f, 0.5f);
        }
        DefaultColors getDefaultColors() const override { return colors; }
        void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
            (*line)(ToVec(from), ToVec(to), Color(color.x(), color.y(), color.z()));
        }
        void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
        void reportErrorWarning(const char* text) override { Log::Warning("Physics debug draw: {}", text); }
        void draw3dText(const btVector3&, const char*) override {}
        void setDebugMode(int) override {}
        int getDebugMode() const override { return DBG_DrawWireframe; }
    } drawer;
    drawer.line = &line;
    m_world->setDebugDrawer(&drawer);
    m_world->debugDrawWorld();
    m_world->setDebugDrawer(nullptr);
    if (!contacts) return;
    for (const PointRecord& p : m_points)
        line(p.point, p.point + p.normalTowardA * 0.1f, Color(1.0f, 0.0f, 0.0f));
}

}  // namespace Engine
