#pragma once

#include <LinearMath/btMotionState.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace Engine {

class PhysicsWorld;
class Collider;
class Joint;

// How a body finds contacts. Discrete tests the poses at the end of each
// step; the continuous modes also sweep the body's path so a fast body cannot
// pass a thin wall and lands without sinking in (Bullet sweeps a sphere
// inside the shape and adds predictive contacts; the three continuous modes
// behave alike here).
enum class CollisionDetectionMode : uint8_t { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Whether the Transform shows the pose of the last fixed step (None) or a
// blend of the last two steps at the frame's time (Interpolate), so a picture
// drawn between steps moves smoothly. Game code reading the Transform between
// steps sees the blended pose; the simulation keeps its own.
enum class RigidbodyInterpolation : uint8_t { None, Interpolate };

// A simulated body. Colliders on its object and on children without a nearer
// Rigidbody form its shape. It is Bullet's motion state: the simulation writes
// the object's Transform directly, and Transform changes made by game code
// (teleports) reach the body before the next step.
class Rigidbody final : public Component, public btMotionState {
public:
    Rigidbody();
    ~Rigidbody() override;
    std::string TypeName() const override { return "Rigidbody"; }

    // Kilograms, > 0 (bad values are refused with a log line).
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    // Linear and angular drag, 1/s: v *= 1 / (1 + dt drag) per step.
    float Drag() const { return m_drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);
    // Kinematic bodies follow MovePosition/MoveRotation and their Transform,
    // push dynamic bodies and ignore forces. Switching keeps the pose; a body
    // turning dynamic starts at rest.
    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return m_constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Velocity of the centre of mass (m/s) and angular velocity (rad/s), world space.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    CollisionDetectionMode CollisionDetection() const { return m_collisionDetection; }
    void SetCollisionDetection(CollisionDetectionMode mode);
    RigidbodyInterpolation Interpolation() const { return m_interpolation; }
    void SetInterpolation(RigidbodyInterpolation mode);
    // A body that never falls asleep (an active rag-doll whose targets change
    // while it stands still).
    bool NeverSleep() const { return m_neverSleep; }
    void SetNeverSleep(bool never);

    // Position and velocity iterations; their sum is what the body's joints
    // and contacts are solved with (the world's count when that is higher).
    int SolverIterations() const { return m_solverIterations; }
    void SetSolverIterations(int iterations);
    int SolverVelocityIterations() const { return m_velocityIterations; }
    void SetSolverVelocityIterations(int iterations);
    float MaxAngularVelocity() const { return m_maxAngularVelocity; }  // rad/s
    void SetMaxAngularVelocity(float value);
    // The fastest a contact pushes this body out of a penetration (m/s).
    float MaxDepenetrationVelocity() const { return m_maxDepenetrationVelocity; }
    void SetMaxDepenetrationVelocity(float value);
    // Local offset of the centre of mass; computed from the colliders until set.
    Vector3 CenterOfMass() const { return m_centerOfMass; }
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;

    Vector3 Position() const;
    Quaternion Rotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);

    // Kinematic bodies move there during the next step (pushing what is in the
    // way); dynamic bodies are teleported.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Internal.
    btRigidBody* Body() const { return m_body.get(); }
    const std::vector<Collider*>& AttachedColliders() const { return m_colliders; }
    Collider* ColliderForChild(int childIndex) const;
    // The layers of its colliders (what its contacts are filtered with).
    uint32_t LayerSet() const { return m_layers; }
    void getWorldTransform(btTransform& worldTrans) const override;
    void setWorldTransform(const btTransform& worldTrans) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Joint;
    friend class ConfigurableJoint;
    friend class SpringJoint;

    bool Ready() const;
    void ApplyMassProperties();
    void ApplyDamping();
    void ApplyFactors();
    void ApplyGravityFlag();
    void ClampAngularVelocity();
    void ApplyCollisionDetection();
    void ApplySleeping();
    void GatherLayers();
    // Rebuilds the shape from the attached colliders (structure changes only).
    void Rebuild(PhysicsWorld& world);
    // Bullet's body frame is the centre of mass on the principal axes of
    // inertia; these convert between it and the Transform's pose and frames.
    btTransform BulletPose(const Vector3& position, const Quaternion& rotation) const;
    void TransformPose(const btTransform& pose, Vector3& position, Quaternion& rotation) const;
    btTransform BodyFrame(const Vector3& localPosition, const Quaternion& localRotation) const;
    int IterationCount() const { return m_solverIterations + m_velocityIterations; }

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;
    int m_solverIterations = 6;
    int m_velocityIterations = 1;
    float m_maxAngularVelocity = 7.0f;
    float m_maxDepenetrationVelocity = 1e10f;
    CollisionDetectionMode m_collisionDetection = CollisionDetectionMode::Discrete;
    RigidbodyInterpolation m_interpolation = RigidbodyInterpolation::None;
    bool m_neverSleep = false;
    Vector3 m_centerOfMass{0.0f};
    bool m_centerOfMassSet = false;

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<btRigidBody> m_body;
    std::unique_ptr<btCompoundShape> m_compound;
    std::unique_ptr<btCollisionShape> m_empty;
    std::vector<Collider*> m_colliders;  // solid colliders in compound order
    std::vector<Joint*> m_joints;        // joints that use this body
    Vector3 m_inertia{1.0f};                       // principal moments
    Quaternion m_principal{1.0f, 0.0f, 0.0f, 0.0f};  // principal axes in the Transform's space
    bool m_inWorld = false;
    bool m_structureDirty = true;
    int m_depth = 0;

    // Pose bookkeeping: what the simulation last wrote to the Transform.
    Vector3 m_lastPosition{0.0f};
    Quaternion m_lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_hasMoveTarget = false;
    Vector3 m_movePosition{0.0f};
    Quaternion m_moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_preStepVelocity{0.0f};
    Vector3 m_earlierVelocity{0.0f};  // the step before: a contact may be resolved one step before it counts
    // Interpolation: the simulated poses of the last two steps.
    Vector3 m_stepPosition[2]{Vector3(0.0f), Vector3(0.0f)};
    Quaternion m_stepRotation[2]{Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)};
    bool m_showingBlend = false;
    Vector3 m_heldPosition{0.0f};  // scratch while the world rewrites poses
    Quaternion m_heldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_layers = 0;
};

}  // namespace Engine
