#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/physics/PhysicsTypes.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btTypedConstraint;
class btCollisionShape;
struct btOverlapFilterCallback;

namespace Engine {

class World;
class Collider;
class Rigidbody;
class Joint;

// The simulation of one World. It advances exactly Time::fixedDeltaTime per
// fixed step (one Bullet step, no sub-steps) in the frame loop's PhysicsStep
// phase, after the components' FixedUpdate, and delivers that step's contact
// and trigger events in PhysicsCallbacks. Before Update it blends the poses of
// interpolating bodies between their last two steps. Contacts are
// found by scanning the manifolds after each step and diffing sorted collider
// pair keys with the previous step, so every enter has exactly one exit (also
// when a collider is disabled or destroyed while touching: the survivor gets
// the exit at once). Steady-state steps allocate nothing.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The most recently constructed live physics world, or null.
    static PhysicsWorld* Current();

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    // The least solver iterations. Contacts are solved with the highest count
    // asked for by an awake body (a rag-doll stands on its feet only when its
    // contacts get the iterations its joints get); joints with their bodies' count.
    void SetSolverIterations(int iterations);
    int SolverIterations() const { return m_solverIterations; }
    // What the last step solved its contacts with.
    int ContactIterations() const;

    // One step of `dt` seconds (the PhysicsStep hook calls it with the fixed step).
    void Step(float dt);
    // Delivers the events found by the last step (the PhysicsCallbacks hook,
    // at kDeliverEventsOrder).
    void DeliverEvents();
    // PhysicsCallbacks hooks added at kAfterEventsOrder run once per step after
    // every contact and trigger callback of that step.
    static constexpr int kDeliverEventsOrder = 0;
    static constexpr int kAfterEventsOrder = 100;
    // Applies pending structure changes (new or changed colliders, bodies, joints).
    void Flush();
    // Shows interpolating bodies at `alpha` (0: the step before the last, 1: the last step).
    void ShowInterpolated(float alpha);

    // Queries (see Physics for the static forms).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers);
    int OverlapSphere(const Vector3& center, float radius, Collider** results, int capacity, uint32_t layerMask,
                      QueryTriggerInteraction triggers);

    // Debug drawing: collider outlines (yellow awake, green static or asleep,
    // blue kinematic) and the last step's contact points with normals (red).
    using DebugLine = std::function<void(const Vector3& from, const Vector3& to, const Color& color)>;
    void DrawDebug(const DebugLine& line, bool contacts = true);

    // Pairs touching after the last step (contacts and triggers).
    int TouchingPairCount() const { return static_cast<int>(m_touching.size()); }
    btDiscreteDynamicsWorld& Bullet();

    // Resolves the collider behind a collision object and a compound child index.
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    bool ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const;

private:
    // Components join and leave through PhysicsRegistration (internal header).
    friend struct PhysicsRegistration;
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void ColliderChanged(Collider* collider);
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void BodyChanged(Rigidbody* body);
    // A body in the world lost its kinematic flag.
    void BodyTurnedDynamic(Rigidbody* body);
    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    void JointChanged(Joint* joint);
    // The collision matrix changed; `relaxedLayer` >= 0 when that layer may now touch more.
    void LayerMatrixChanged(int relaxedLayer);

    enum class EventType : uint8_t { None, Enter, Stay, Exit };
    struct PointRecord {
        Vector3 point;
        Vector3 normalTowardA;
        float distance;
    };
    struct ScanEntry {
        uint64_t key;
        uint32_t point;  // index into m_points
        bool swapped;    // the point's A side is the key's high slot
    };
    struct Pair {
        uint64_t key;
        bool trigger;
        uint8_t delivered;  // bit 1: the low slot got its enter, bit 2: the high slot
    };
    struct NextPair {
        uint64_t key;
        uint32_t first, count;  // range in m_scan
        bool trigger, close;
        EventType type;
        uint8_t delivered;
    };
    struct PendingEvent {
        EventType type;
        uint64_t key;
        bool trigger;
        uint8_t delivered;      // exits: the sides that had their enter
        uint32_t first, count;  // contact range in m_scan
    };
    class DynamicsWorld;
    class FilterCallback;

    void AttachCollider(Collider* collider);
    void DetachCollider(Collider* collider);
    Rigidbody* FindBodyFor(Collider* collider) const;
    void BuildStandalone(Collider* collider);
    void DropStandalone(Collider* collider);
    void SyncFromTransforms();
    void RestoreSimulatedPoses();
    template <typename Target>
    void WritePoses(Target&& target);
    void CheckLayers();
    void RaiseContactIterations();
    void CapDepenetration();
    void PostStep();
    void ScanContacts();
    void PurgePairsOf(int slot);
    void Deliver(const PendingEvent& event);
    void DeliverTo(Collider* receiver, Collider* other, EventType type, bool trigger, const PendingEvent* event);
    void AddMissingPairs(int layer);
    void RefilterPairs();
    void SortBodies();

    World& m_scene;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<DynamicsWorld> m_world;
    std::unique_ptr<FilterCallback> m_filter;
    PhysicsWorld* m_previous = nullptr;
    std::vector<HookHandle> m_hooks;
    bool m_interpolating = false;  // some body showed a blended pose

    std::vector<Collider*> m_slots;  // slot -> collider (null: free)
    std::vector<int> m_freeSlots;
    std::vector<Collider*> m_standalone;  // colliders with their own collision object
    std::vector<Rigidbody*> m_bodies;     // sorted parents first once m_bodiesSorted
    std::vector<Joint*> m_joints;
    std::vector<Collider*> m_pendingColliders;
    std::vector<Rigidbody*> m_pendingBodies;
    bool m_structureDirty = false;
    bool m_bodiesSorted = true;
    bool m_matrixDirty = false;
    uint32_t m_relaxedLayers = 0;
    std::vector<std::unique_ptr<btCollisionShape>> m_graveyard;  // shapes kept alive until the next flush
    int m_solverIterations = 10;

    std::vector<PointRecord> m_points;
    std::vector<ScanEntry> m_scan;
    std::vector<NextPair> m_next;
    std::vector<Pair> m_touching;
    std::vector<Pair> m_nextTouching;
    std::vector<PendingEvent> m_events;
    size_t m_cursor = 0;
    std::vector<ContactPoint> m_contactScratch;
    int m_delivering = 0;
};

}  // namespace Engine
