/*
 * Runs one scene's Bullet simulation and keeps it in step with game Transforms. Colliders, bodies
 * and joints register here, but most of that only sets dirty flags and queues, which Flush turns
 * into Bullet objects at the start of the next Step. Step then refilters layers if needed, pulls
 * in poses that game code changed, simulates once and scans contacts, and a later hook delivers
 * the events. Between steps ShowInterpolated writes blended poses, which are undone before the
 * next step. The m_last poses tell the world's own writes from moves by game code, so each writer
 * must keep them current.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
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
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// The world that Current returns. The constructor remembers the one before it in m_previous, and
// the destructor puts that one back.
PhysicsWorld* g_current = nullptr;

// Share of a contact's depth corrected in one step. CapDepenetration reads it back through m_erp2,
// so the cap follows a change made here.
constexpr float kContactErp = 0.5f;

// For 0.6 and 0.2 the modes give 0.4 (Average), 0.2 (Minimum), 0.12 (Multiply) and 0.6 (Maximum).
float Combine(float a, float b, PhysicMaterialCombine mode) {
    switch (mode) {
        case PhysicMaterialCombine::Average: return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    // Reached only by a value outside the enum, which then counts as Average.
    return 0.5f * (a + b);
}

// Pairs pass the broadphase when any layers of the two objects may touch; a
// body's compound children are then checked one by one, before they make points.
bool ChildLayersCollide(const btCollisionShape* a, const btCollisionShape* b) {
    // AttachCollider stores the collider in its shape's user pointer. A shape without one is not
    // filtered here and passes.
    const auto* ca = static_cast<const Collider*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider*>(b->getUserPointer());
    return !ca || !cb || Physics::LayersCollide(ca->FilterLayer(), cb->FilterLayer());
}

// Bullet calls this for new contact points on objects flagged CF_CUSTOM_MATERIAL_CALLBACK. The
// child index picks the collider inside a body's compound, so parts of one body can have different
// materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
    Collider* a = ResolveCollider(w0->getCollisionObject(), index0);
    Collider* b = ResolveCollider(w1->getCollisionObject(), index1);
    if (!a || !b) return false;
    const PhysicMaterial& ma = a->Material();
    const PhysicMaterial& mb = b->Material();
    // std::max picks the mode by enumerator order, so the order in PhysicMaterialCombine must stay
    // the ranking. Average against Maximum with 0.6 and 0.2 uses Maximum and gives 0.6.
    cp.m_combinedFriction =
        Combine(ma.dynamicFriction, mb.dynamicFriction, std::max(ma.frictionCombine, mb.frictionCombine));
    cp.m_combinedRestitution =
        Combine(ma.bounciness, mb.bounciness, std::max(ma.bounceCombine, mb.bounceCombine));
    // Sliding over a triangle mesh: turn normals of internal edges to the
    // face's, so a body does not bump at the seams (no-op for other shapes).
    btAdjustInternalEdgeContacts(cp, w1, w0, 0, index1);
    // The function expects the mesh as its first wrapper, and the mesh may be on either side, so
    // both orders are tried, each with that side's triangle index.
    btAdjustInternalEdgeContacts(cp, w0, w1, 0, index0);
    return true;
}


}  // namespace

// Writes transforms parents first, so a child body's world pose is not
// shifted by its parent written after it.
class PhysicsWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), m_owner(owner) {}
    // Takes the place of Bullet's own loop. It relies on m_bodies being sorted by depth, which
    // Flush does before the step. Sleeping bodies did not move, and kinematic poses travel the
    // other way, from the motion state into Bullet.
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
        // The search returns size() when the body is not listed. A second entry would make Bullet
        // process the body twice per step.
        if (m_nonStaticRigidBodies.findLinearSearch(body) == m_nonStaticRigidBodies.size())
            m_nonStaticRigidBodies.push_back(body);
    }

protected:
    // The manifolds are fresh here: the last moment to cap how fast contacts push bodies apart.
    void solveConstraints(btContactSolverInfo& info) override {
        // Must come before the base call, which reads the per-point values that CapDepenetration
        // writes.
        m_owner.CapDepenetration();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    PhysicsWorld& m_owner;
};

// Hands Bullet's question whether two boxes may form a pair to ShouldCollide. While it is
// installed, it replaces Bullet's own group and mask test.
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

// Each Bullet part keeps raw pointers to the ones built before it, so the order of creation
// matters. The hooks come last, when all they touch exists.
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
    // A second, cached friction direction per contact stops standing bodies
    // skating, and contacts push out at half their depth per step (Bullet's
    // 0.2 lets a rag-doll's feet sink). Rows keep their order: once contacts
    // get the joints' iterations a rag-doll stands better in order than with
    // Bullet's randomised order, which costs a third of the step (bench_physics).
    info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    info.m_erp2 = kContactErp;
    m_filter = std::make_unique<FilterCallback>(*this);
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
    // These three callbacks are Bullet globals shared by all worlds, which is why the destructor
    // clears them only when no earlier world remains.
    gContactAddedCallback = &ContactAdded;
    gCompoundChildShapePairCallback = &ChildLayersCollide;
    gCompoundCompoundChildShapePairCallback = &ChildLayersCollide;

    // Starting capacities that spare the first steps from reallocating; they are not limits.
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
    // The hooks capture this, so their handles are kept and removed first in the destructor.
    m_hooks.push_back(loop.AddHook(FramePhase::PhysicsStep, [this] { Step(Time::fixedDeltaTime); }));
    m_hooks.push_back(loop.AddHook(FramePhase::PhysicsCallbacks, [this] { DeliverEvents(); }, kDeliverEventsOrder));
    m_hooks.push_back(loop.AddHook(FramePhase::Update, [this] {
        const double dt = Time::fixedDeltaTime;
        // The share of a fixed step that has built up since the last one: 0.005 s left over with a
        // 0.02 s step gives 0.25. The check on dt avoids dividing by zero.
        if (dt > 0.0) ShowInterpolated(static_cast<float>(m_scene.Loop().FixedAccumulator() / dt));
    }));
}

// Takes things down from the dependent end: hooks, joints, collision objects, then bodies.
// Components are left with no world, so they can be added to another one.
PhysicsWorld::~PhysicsWorld() {
    for (HookHandle hook : m_hooks) m_scene.Loop().RemoveHook(hook);
    // Components outlive the simulation here: detach them quietly.
    for (Joint* joint : m_joints) {
        joint->Destroy(*this);
        joint->m_world = nullptr;
    }
    m_joints.clear();
    // Bullet must let go of these objects before the loop below frees them with m_object.reset().
    for (Collider* c : m_standalone)
        if (c->m_object) m_world->removeCollisionObject(c->m_object.get());
    m_standalone.clear();
    for (Collider* c : m_slots) {
        // Empty entries are slots waiting in m_freeSlots.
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
    // With an earlier world still there the callbacks stay set, because its contacts need them
    // too.
    if (gContactAddedCallback == &ContactAdded && !m_previous) gContactAddedCallback = nullptr;
    if (!m_previous) gCompoundChildShapePairCallback = gCompoundCompoundChildShapePairCallback = nullptr;
    if (g_current == this) g_current = m_previous;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() { return *m_world; }

Vector3 PhysicsWorld::Gravity() const { return ToVec(m_world->getGravity()); }

// Bullet's setGravity also overwrites the gravity of active dynamic bodies, so each body in the
// world applies its own flag again afterwards.
void PhysicsWorld::SetGravity(const Vector3& gravity) {
    m_world->setGravity(ToBt(gravity));
    for (Rigidbody* rb : m_bodies)
        if (rb->m_inWorld) rb->ApplyGravityFlag();
}

// The count now set in the solver, which RaiseContactIterations may have lifted above
// m_solverIterations for the latest step.
int PhysicsWorld::ContactIterations() const { return m_world->getSolverInfo().m_numIterations; }

// Values below 1 become 1. Contacts use the new count at once, while joints are marked dirty and
// rebuilt by the next Flush.
void PhysicsWorld::SetSolverIterations(int iterations) {
    m_solverIterations = std::max(1, iterations);
    m_world->getSolverInfo().m_numIterations = m_solverIterations;
    for (Joint* joint : m_joints) joint->m_dirty = true;
    m_structureDirty = true;
}

// ---- registration -----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    // Adding a collider twice would give it two slots, so one that already has a world is left
    // alone.
    if (c->m_world) return;
    c->m_world = this;
    // Freed slots are used again before the table grows: with slots 0 to 3 taken and 1 freed, the
    // next collider gets 1, not 4. A collider keeps its slot for as long as it is registered.
    if (!m_freeSlots.empty()) {
        c->m_slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_slots[static_cast<size_t>(c->m_slot)] = c;
    } else {
        c->m_slot = static_cast<int>(m_slots.size());
        m_slots.push_back(c);
    }
    // Forces AttachCollider past its check for an unchanged collider, so a shape is built for this
    // world.
    c->m_shapeDirty = true;
    m_pendingColliders.push_back(c);
    m_structureDirty = true;
}

// Only queues the collider. AttachCollider rebuilds it if m_shapeDirty is set or its owner
// changed, so queuing the same collider twice costs little: the second pass finds it in place.
void PhysicsWorld::ColliderChanged(Collider* c) {
    if (c->m_world != this) return;
    m_pendingColliders.push_back(c);
    m_structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->m_world != this) return;
    // Must run while the slot number is still valid, and before the slot is handed to another
    // collider.
    PurgePairsOf(c->m_slot);
    DetachCollider(c);
    // A body's compound may still point at this shape until it is rebuilt, so the shape lives on
    // until the end of the next Flush.
    if (c->m_shape) m_graveyard.push_back(std::move(c->m_shape));
    // The queue holds raw pointers, and the collider may be destroyed after this call.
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
    // Counts the ancestors: a root object has depth 0, its grandchild 2. SortBodies orders by
    // this, so parents are written before their children.
    int depth = 0;
    for (GameObject* go = rb->GetGameObject()->Parent(); go; go = go->Parent()) ++depth;
    rb->m_depth = depth;
    m_bodies.push_back(rb);
    m_bodiesSorted = false;
    // Queued so that Flush can take over colliders below this body that now belong to a body
    // further up or are static.
    m_pendingBodies.push_back(rb);
    m_structureDirty = true;
}

// A body not yet in the world needs nothing here, since Bullet files it by its mass when it is
// added.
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
    // A copy, so the loop stays valid whatever Destroy does to the body's own list.
    std::vector<Joint*> joints = rb->m_joints;
    for (Joint* joint : joints) {
        joint->Destroy(*this);
        // Left dirty, the joint is built again by a later Flush once its bodies are back in the
        // world.
        joint->m_dirty = true;
    }
    // The joints were destroyed first because a Bullet constraint refers to its bodies directly.
    if (rb->m_inWorld) m_world->removeRigidBody(rb->m_body.get());
    rb->m_inWorld = false;
    // Its colliders move to the next body up, or become static.
    for (Collider* c : rb->m_colliders) {
        c->m_body = nullptr;
        c->m_childIndex = -1;
        m_pendingColliders.push_back(c);
    }
    // Triggers that follow this body are not in its m_colliders, so they are looked up among the
    // standalone colliders and queued as well.
    for (Collider* c : m_standalone)
        if (c->m_body == rb) m_pendingColliders.push_back(c);
    for (Collider* c : m_pendingColliders)
        if (c->m_body == rb) c->m_body = nullptr;
    rb->m_colliders.clear();
    rb->m_compound.reset();
    rb->m_structureDirty = true;
    m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), rb), m_bodies.end());
    m_pendingBodies.erase(std::remove(m_pendingBodies.begin(), m_pendingBodies.end(), rb), m_pendingBodies.end());
    // From here FindBodyFor passes over this body even while the component is still on its object,
    // so the queued colliders find the next one up.
    rb->m_world = nullptr;
    // Standalone triggers that followed this body must not keep a dangling pointer.
    for (Collider* c : m_standalone)
        if (c->m_body == rb) c->m_body = nullptr;
    m_structureDirty = true;
}

// The constraint itself is built in Flush, since the bodies it links may not be in the world yet.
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

// The nearest registered body wins, starting at the collider's own object: a collider under an arm
// with a body, itself under a torso with a body, belongs to the arm. Null means the collider is
// static.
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
        // A standalone trigger can have m_body set without being in the list. Removing it does not
        // change the compound, so the body is not rebuilt.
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
    // Colliders that are part of a body's compound have no object of their own.
    if (!c->m_object) return;
    m_world->removeCollisionObject(c->m_object.get());
    c->m_object.reset();
    m_standalone.erase(std::remove(m_standalone.begin(), m_standalone.end(), c), m_standalone.end());
}

void PhysicsWorld::BuildStandalone(Collider* c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c->m_shape.get());
    const Transform* t = c->GetTransform();
    // Remembered so that SyncFromTransforms can tell when the collider has moved.
    c->m_lastPosition = t->Position();
    c->m_lastRotation = t->Rotation();
    // The offset is scaled, then rotated, then added. At (5,0,0), turned 90 degrees about Z with
    // scale 2 and offset (1,0,0), the object sits at (5,2,0).
    object->setWorldTransform(
        ToBt(c->m_lastPosition + c->m_lastRotation * (c->ShapeOffset() * c->m_builtScale), c->m_lastRotation));
    object->setUserPointer(c);
    object->setUserIndex(kKindCollider);
    // Without the custom material flag ContactAdded would not run for this object. Triggers report
    // overlaps but push nothing, and one that follows a body is kinematic because it moves with
    // it.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c->m_body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    object->setCollisionFlags(flags);
    object->setFriction(c->Material().dynamicFriction);
    object->setRestitution(c->Material().bounciness);
    // Bullet skips a pair when both objects are inactive. A trigger that follows a body stays
    // awake to keep meeting sleeping bodies, while a static collider is tested only against awake
    // objects.
    object->forceActivationState(c->m_body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Group and mask let everything through here, because FilterCallback decides about pairs.
    m_world->addCollisionObject(object.get(), 1, -1);
    c->m_object = std::move(object);
    m_standalone.push_back(c);
}

// Gives a collider its home. Triggers and colliders without a body get their own Bullet object;
// the rest join their body's list and enter its compound on rebuild. A trigger under a body still
// records it in m_body.
void PhysicsWorld::AttachCollider(Collider* c) {
    Rigidbody* rb = FindBodyFor(c);
    const bool standalone = c->IsTrigger() || !rb;
    // Nothing to do when the shape is current, the body is the same and the collider is already in
    // the right form, standalone or part of a compound.
    const bool sameHome = c->m_shape && !c->m_shapeDirty &&
                          (standalone ? (c->m_object && c->m_body == rb) : (!c->m_object && c->m_body == rb));
    if (sameHome) return;
    DetachCollider(c);
    if (c->m_shape) m_graveyard.push_back(std::move(c->m_shape));
    // The scale is built into the shape, and the same value is used later to place the offset.
    c->m_builtScale = c->GetTransform()->LossyScale();
    if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        // Only a solid collider on a dynamic body is forced to a hull; kinematic bodies, triggers
        // and static colliders keep their triangles. The flag is set before BuildShape is called.
        bool dynamicOwner = rb && !rb->IsKinematic() && !c->IsTrigger();
        bool wantsMesh = !mesh->m_convex && !mesh->m_indices.empty();
        if (dynamicOwner && wantsMesh)
            Log::Error("MeshCollider on '{}': a triangle mesh cannot move with a dynamic body; using its convex hull",
                       PathOf(c));
        mesh->m_forceHull = dynamicOwner;
    }
    // CheckLayers compares against this copy to notice a changed layer.
    c->m_layer = c->GetGameObject()->Layer();
    c->m_shape = c->BuildShape(c->m_builtScale);
    c->m_shape->setUserPointer(c);
    c->m_shapeDirty = false;
    c->m_body = rb;
    if (standalone) {
        BuildStandalone(c);
    } else {
        rb->m_colliders.push_back(c);
        // Flush rebuilds bodies after it has attached the colliders, so this one enters the
        // compound in the same pass.
        rb->m_structureDirty = true;
    }
}

void PhysicsWorld::SortBodies() {
    // The stable sort keeps bodies of equal depth in the order they had.
    std::stable_sort(m_bodies.begin(), m_bodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->m_depth < b->m_depth; });
    m_bodiesSorted = true;
}

void PhysicsWorld::Flush() {
    if (!m_structureDirty) return;
    // Cleared before the work starts, so a change flagged during the flush brings another one on
    // the next step.
    m_structureDirty = false;
    // New bodies claim the colliders below them.
    if (!m_pendingBodies.empty()) {
        std::vector<Rigidbody*> bodies;
        // Swapping the list out first lets code called in the loop queue more entries without
        // disturbing the iteration.
        bodies.swap(m_pendingBodies);
        for (Rigidbody* rb : bodies) {
            if (rb->m_world != this) continue;
            // A collider with a closer body keeps it; only those whose nearest body is now this
            // one are queued.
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
        // Joints must be built against the rebuilt body, and that happens below, after all bodies
        // are ready.
        for (Joint* joint : rb->m_joints) joint->m_dirty = true;
    }
    if (!m_bodiesSorted) SortBodies();
    for (Joint* joint : m_joints) {
        if (!joint->m_dirty) continue;
        Rigidbody* own = joint->m_body;
        Rigidbody* other = joint->ConnectedBody();
        // A joint whose bodies are not both in the world stays dirty and is tried again by a later
        // Flush. A null connected body does not hold it back.
        if (!own || own->m_world != this || !own->m_inWorld) continue;
        if (other && (other->m_world != this || !other->m_inWorld)) continue;
        joint->Destroy(*this);
        joint->Build(*this);
        joint->m_dirty = false;
    }
    // The old shapes can go now, because the compounds that pointed at them have been rebuilt.
    m_graveyard.clear();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    return ResolveCollider(object, childIndex);
}

// Decides for whole objects. A solid pair needs a dynamic side: a kinematic platform meets a
// dynamic crate but not the static floor. A pair with a trigger needs a body on at least one side,
// and a body never meets its own triggers.
bool PhysicsWorld::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    ObjectInfo ia = Describe(a);
    ObjectInfo ib = Describe(b);
    if (!ia.hasShape || !ib.hasShape) return false;
    if (ia.body && ia.body == ib.body) return false;
    if (!LayerSetsCollide(ia.layers, ib.layers)) return false;
    if (ia.trigger || ib.trigger) return ia.body || ib.body;
    return ia.dynamic || ib.dynamic;
}

// Only records the change, so several changes between two steps cost one refilter. Layer 5 sets
// bit 0x20. A value outside 0 to 31, such as -1, asks only for the removal of pairs no longer
// allowed.
void PhysicsWorld::LayerMatrixChanged(int relaxedLayer) {
    m_matrixDirty = true;
    if (relaxedLayer >= 0 && relaxedLayer < 32) m_relaxedLayers |= 1u << relaxedLayer;
}

// Returning true from processOverlap makes Bullet drop the pair. Newly allowed pairs need a search
// of their own, because Bullet offers a pair only when two boxes begin to overlap, not while they
// already do.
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

// Tests the box of each object on this layer against the broadphase and adds the pairs that are
// missing. addOverlappingPair asks FilterCallback again, so forbidden pairs are still refused.
void PhysicsWorld::AddMissingPairs(int layer) {
    struct Adder : btBroadphaseAabbCallback {
        btBroadphaseProxy* self = nullptr;
        btOverlappingPairCache* cache = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            // An object's box also finds the object itself, and pairs that exist already need no
            // second entry.
            if (proxy != self && !cache->findPair(self, const_cast<btBroadphaseProxy*>(proxy)))
                cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } adder;
    adder.cache = m_broadphase->getOverlappingPairCache();
    btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!(Describe(object).layers & LayerBit(layer)) || !object->getBroadphaseHandle()) continue;
        adder.self = object->getBroadphaseHandle();
        m_broadphase->aabbTest(adder.self->m_aabbMin, adder.self->m_aabbMax, adder);
    }
}

// ---- stepping ---------------------------------------------------------------

// Writes world poses parents first, keeping every other body where it was:
// moving a parent's Transform moves its children's too.
template <typename Target>
void PhysicsWorld::WritePoses(Target&& target) {
    // All poses are recorded before any is written. If a parent moves from x = 0 to 1, its child
    // at 3 is dragged to 4, and the recorded 3 puts it back.
    for (Rigidbody* rb : m_bodies) {
        rb->m_heldPosition = rb->GetTransform()->Position();
        rb->m_heldRotation = rb->GetTransform()->Rotation();
    }
    for (Rigidbody* rb : m_bodies) {
        Vector3 p = rb->m_heldPosition;
        Quaternion q = rb->m_heldRotation;
        // The callback may change p and q and returns true when the result is the world's own pose
        // for this body.
        const bool own = target(*rb, p, q);
        Transform* t = rb->GetTransform();
        if (!SamePose(t->Position(), t->Rotation(), p, q)) t->SetPositionAndRotation(p, q);
        // When the callback declined, m_last keeps its old value, so a move by game code is still
        // noticed later.
        if (!own) continue;
        rb->m_lastPosition = t->Position();
        rb->m_lastRotation = t->Rotation();
    }
}

// Puts the simulated poses back into Transforms that show a blend, so the step does not start from
// poses meant for display.
void PhysicsWorld::RestoreSimulatedPoses() {
    if (!m_interpolating) return;
    m_interpolating = false;
    WritePoses([](Rigidbody& rb, Vector3& p, Quaternion& q) {
        if (!rb.m_showingBlend) return false;
        rb.m_showingBlend = false;
        // Moved by game code since it was shown: that pose stands (a teleport).
        if (!SamePose(p, q, rb.m_lastPosition, rb.m_lastRotation)) return false;
        rb.TransformPose(rb.m_body->getCenterOfMassTransform(), p, q);
        return true;
    });
}

void PhysicsWorld::SyncFromTransforms() {
    RestoreSimulatedPoses();
    for (Rigidbody* rb : m_bodies) {
        if (!rb->m_inWorld) continue;
        btRigidBody* body = rb->m_body.get();
        // Keeps the velocity from before the previous step, which the lines below are about to
        // replace.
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
            btTransform pose = rb->BulletPose(p, q);
            body->setCenterOfMassTransform(pose);
            body->setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise stay still at its new place, even in mid-air.
            body->activate(true);
            m_world->updateSingleAabb(body);
            rb->m_lastPosition = p;
            rb->m_lastRotation = q;
            // Both ends of the blend get the new pose, so the body does not appear to glide over
            // from the old one.
            rb->m_stepPosition[0] = rb->m_stepPosition[1] = p;
            rb->m_stepRotation[0] = rb->m_stepRotation[1] = q;
        }
        rb->ClampAngularVelocity();
        rb->m_preStepVelocity = ToVec(body->getLinearVelocity());
    }
    // With forced box updates turned off, Bullet does not refresh static objects itself, so the
    // box is updated here whenever one has moved.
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

// The order matters: Flush builds the objects that the layer check and pose sync work on, and
// contacts are scanned once the step has produced them.
void PhysicsWorld::Step(float dt) {
    // Written this way round, the test also turns away NaN.
    if (!(dt > 0.0f)) return;
    Flush();
    CheckLayers();
    if (m_matrixDirty) RefilterPairs();
    SyncFromTransforms();
    RaiseContactIterations();
    for (Joint* joint : m_joints)
        if (!joint->m_dirty) joint->PreStep(dt);
    // With 0 substeps Bullet advances by exactly dt and keeps no time of its own; the frame loop
    // does the accumulating.
    m_world->stepSimulation(dt, 0, dt);
    PostStep();
    ScanContacts();
}

void PhysicsWorld::PostStep() {
    for (Rigidbody* rb : m_bodies) {
        if (!rb->m_inWorld) continue;
        if (rb->m_isKinematic) {
            // A move target serves for one step. The Transform is set to it exactly, and m_last
            // follows, so that the move is not taken for one by game code if the body turns
            // dynamic later.
            if (rb->m_hasMoveTarget) {
                rb->GetTransform()->SetPositionAndRotation(rb->m_movePosition, rb->m_moveRotation);
                rb->m_lastPosition = rb->m_movePosition;
                rb->m_lastRotation = rb->m_moveRotation;
                rb->m_hasMoveTarget = false;
            }
            continue;
        }
        rb->ClampAngularVelocity();
        if (rb->m_interpolation == RigidbodyInterpolation::Interpolate) {
            // Entry 0 is the step before and entry 1 the newest, so the old pose must be shifted
            // before the new one is written.
            rb->m_stepPosition[0] = rb->m_stepPosition[1];
            rb->m_stepRotation[0] = rb->m_stepRotation[1];
            rb->TransformPose(rb->m_body->getCenterOfMassTransform(), rb->m_stepPosition[1], rb->m_stepRotation[1]);
        }
    }
}

void PhysicsWorld::ShowInterpolated(float alpha) {
    const bool any = std::any_of(m_bodies.begin(), m_bodies.end(), [](const Rigidbody* rb) {
        return rb->m_inWorld && !rb->m_isKinematic && rb->m_interpolation == RigidbodyInterpolation::Interpolate;
    });
    if (!any) return;
    // Stays between the two known poses and does not guess ahead of the simulation.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    m_interpolating = true;
    WritePoses([alpha](Rigidbody& rb, Vector3& p, Quaternion& q) {
        // Cleared before the checks, so a body that is not blended this time is not restored
        // later.
        rb.m_showingBlend = false;
        if (!rb.m_inWorld || rb.m_isKinematic || rb.m_interpolation != RigidbodyInterpolation::Interpolate) return false;
        // A body game code moved since the step shows where it was put.
        if (!SamePose(p, q, rb.m_lastPosition, rb.m_lastRotation)) return false;
        // With x going from 2 to 4 and alpha 0.25, the body shows at 2.5.
        p = glm::mix(rb.m_stepPosition[0], rb.m_stepPosition[1], alpha);
        q = glm::normalize(glm::slerp(rb.m_stepRotation[0], rb.m_stepRotation[1], alpha));
        rb.m_showingBlend = true;
        return true;
    });
}

void PhysicsWorld::CheckLayers() {
    // Layers can change at any time (GameObject::SetLayer): refilter the
    // pairs of colliders whose layer moved, and let the new layer find its pairs.
    for (Collider* c : m_slots) {
        if (!c) continue;
        const int layer = c->GetGameObject()->Layer();
        if (layer == c->m_layer) continue;
        c->m_layer = layer;
        // A collider inside a compound changes the layer set of its whole body; a standalone one
        // has no other parts to combine with.
        if (c->m_body && !c->m_object) c->m_body->GatherLayers();
        // Only the new layer needs a search for pairs. Those the old layer allowed are removed by
        // the refilter itself.
        LayerMatrixChanged(layer);
    }
}

// The solver has one count for the whole world, so the most demanding awake dynamic body sets it.
// With a base of 6, an awake body asking for 10 and a sleeping one asking for 20, the result is
// 10. Each step starts again from the base, so the count also falls back.
void PhysicsWorld::RaiseContactIterations() {
    int iterations = m_solverIterations;
    for (Rigidbody* rb : m_bodies)
        if (rb->m_inWorld && !rb->m_isKinematic && rb->m_body->isActive())
            iterations = std::max(iterations, rb->IterationCount());
    m_world->getSolverInfo().m_numIterations = iterations;
}

void PhysicsWorld::CapDepenetration() {
    const btContactSolverInfo& info = m_world->getSolverInfo();
    const float dt = info.m_timeStep;
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(m);
        float cap = 1e10f;
        // The stricter limit of the two objects applies. The kind is checked before the cast
        // because standalone objects carry a Collider in the same pointer.
        for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()})
            if (object->getUserIndex() == kKindBody)
                cap = std::min(cap, static_cast<const Rigidbody*>(object->getUserPointer())->m_maxDepenetrationVelocity);
        if (cap >= 1e9f) continue;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            btManifoldPoint& pt = manifold->getContactPoint(p);
            const float depth = -pt.getDistance();
            // Bullet pushes out at depth x erp / dt; lower the point's erp where that is too fast.
            if (depth > 0.0f && depth * info.m_erp2 > cap * dt) {
                // At depth 0.1, erp 0.5 and dt 0.02 the push would be 2.5 m/s. A cap of 1 sets the
                // erp to 0.2, which gives 1 m/s.
                pt.m_contactERP = cap * dt / depth;
                pt.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
            } else {
                // Contact points live on across steps, so a limit set earlier must be lifted once
                // the point no longer needs it.
                pt.m_contactPointFlags &= ~BT_CONTACT_FLAG_HAS_CONTACT_ERP;
            }
        }
    }
}

}  // namespace Engine
