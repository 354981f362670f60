#pragma once

#include <limits>
#include <memory>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <LinearMath/btTransform.h>

class btTypedConstraint;
class btGeneric6DofSpring2Constraint;

namespace Engine {

class PhysicsWorld;
class Rigidbody;

// A spring toward a target with a force cap: positionSpring (N m/rad or N/m),
// positionDamper (N m s/rad or N s/m), maximumForce (N m or N).
struct JointDrive {
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = std::numeric_limits<float>::max();
    bool operator==(const JointDrive&) const = default;
};

// A limit in degrees (angular) or metres (linear).
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;
};

enum class ConfigurableJointMotion : uint8_t { Locked, Limited, Free };

// Connects the Rigidbody on its own object to `connectedBody` (or to the world
// when null). The anchor is in this object's local space, the connected
// anchor in the connected body's (world space without one); it is computed
// from the current poses while autoConfigureConnectedAnchor is on.
class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return m_connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& Anchor() const { return m_anchor; }
    void SetAnchor(const Vector3& anchor);
    Vector3 ConnectedAnchor() const;
    void SetConnectedAnchor(const Vector3& anchor);
    bool AutoConfigureConnectedAnchor() const { return m_autoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool automatic);
    const Vector3& Axis() const { return m_axis; }
    void SetAxis(const Vector3& axis);
    // Whether the two connected bodies collide with each other (default no).
    bool EnableCollision() const { return m_enableCollision; }
    void SetEnableCollision(bool enable);

    // Internal: called by the physics world.
    virtual void Build(PhysicsWorld& world) = 0;
    virtual void Destroy(PhysicsWorld& world) = 0;
    virtual void PreStep(float dt) = 0;
    Rigidbody* OwnBody() const { return m_body; }
    bool NeedsBuild() const { return m_dirty; }

protected:
    Joint() = default;
    void OnEnable() override;
    void OnDisable() override;
    void MarkDirty();
    // Fixes the anchors in both bodies' Transform space from the current poses (once).
    void CaptureFrames();

    Ref<Rigidbody> m_connectedBody;
    Vector3 m_anchor{0.0f};
    Vector3 m_connectedAnchor{0.0f};
    bool m_autoConfigure = true;
    Vector3 m_axis{1.0f, 0.0f, 0.0f};
    bool m_enableCollision = false;

    PhysicsWorld* m_world = nullptr;
    Rigidbody* m_body = nullptr;
    bool m_dirty = true;
    bool m_framesCaptured = false;
    // Joint frame in this body's Transform space and in the connected body's
    // Transform space (world space without one), fixed when first built.
    Vector3 m_framePosA{0.0f};
    Quaternion m_frameRotA{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_framePosB{0.0f};
    Quaternion m_frameRotB{1.0f, 0.0f, 0.0f, 0.0f};
    friend class PhysicsWorld;
};

// Six-axis joint. Axis (x) and secondaryAxis (y) define the joint frame in
// this object's space. Angles follow the drive's target space: a target of
// Rx(a) pulls this body's X angle toward a (degrees for limits). Drives pull
// this body's rotation relative to the connected body toward targetRotation,
// expressed in the joint frame relative to the pose when the joint was built:
// at equilibrium, relative rotation (in the joint frame) = inverse(targetRotation).
// Drives act through an implicit spring-damper per angular axis (a soft
// velocity motor in Bullet), stable at 50 Hz for stiff gains; a zero drive is limp.
class ConfigurableJoint final : public Joint {
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;
    std::string TypeName() const override { return "ConfigurableJoint"; }

    const Vector3& SecondaryAxis() const { return m_secondaryAxis; }
    void SetSecondaryAxis(const Vector3& axis);
    bool ConfiguredInWorldSpace() const { return m_worldSpace; }
    void SetConfiguredInWorldSpace(bool world);

    ConfigurableJointMotion XMotion() const { return m_linear[0]; }
    ConfigurableJointMotion YMotion() const { return m_linear[1]; }
    ConfigurableJointMotion ZMotion() const { return m_linear[2]; }
    void SetXMotion(ConfigurableJointMotion m) { SetLinear(0, m); }
    void SetYMotion(ConfigurableJointMotion m) { SetLinear(1, m); }
    void SetZMotion(ConfigurableJointMotion m) { SetLinear(2, m); }
    ConfigurableJointMotion AngularXMotion() const { return m_angular[0]; }
    ConfigurableJointMotion AngularYMotion() const { return m_angular[1]; }
    ConfigurableJointMotion AngularZMotion() const { return m_angular[2]; }
    void SetAngularXMotion(ConfigurableJointMotion m) { SetAngular(0, m); }
    void SetAngularYMotion(ConfigurableJointMotion m) { SetAngular(1, m); }
    void SetAngularZMotion(ConfigurableJointMotion m) { SetAngular(2, m); }

    const SoftJointLimit& LinearLimit() const { return m_linearLimit; }
    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimit& LowAngularXLimit() const { return m_lowX; }
    const SoftJointLimit& HighAngularXLimit() const { return m_highX; }
    const SoftJointLimit& AngularYLimit() const { return m_limitY; }
    const SoftJointLimit& AngularZLimit() const { return m_limitZ; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    void SetAngularYLimit(const SoftJointLimit& limit);
    void SetAngularZLimit(const SoftJointLimit& limit);

    const JointDrive& AngularXDrive() const { return m_driveX; }
    const JointDrive& AngularYZDrive() const { return m_driveYZ; }
    void SetAngularXDrive(const JointDrive& drive);
    void SetAngularYZDrive(const JointDrive& drive);
    const Quaternion& TargetRotation() const { return m_targetRotation; }
    void SetTargetRotation(const Quaternion& rotation);

    // Current angles (degrees) of the joint in the drive's target space.
    Vector3 CurrentAngles() const;

    void Build(PhysicsWorld& world) override;
    void Destroy(PhysicsWorld& world) override;
    void PreStep(float dt) override;
    btGeneric6DofSpring2Constraint* Constraint() const { return m_constraint.get(); }

private:
    friend class Joint;
    void SetLinear(int axis, ConfigurableJointMotion motion);
    void SetAngular(int axis, ConfigurableJointMotion motion);
    void ApplyLimits();
    void WakeBodies();
    void Rebase();
    // This body's joint frame relative to the connected frame (as built).
    btMatrix3x3 RelativeRotation() const;
    Vector3 AnglesOf(const btMatrix3x3& rotation) const;
    // Joint-frame basis (columns: axis, up, forward) in this object's space.
    Quaternion FrameBasis() const;

    Vector3 m_secondaryAxis{0.0f, 1.0f, 0.0f};
    bool m_worldSpace = false;
    ConfigurableJointMotion m_linear[3] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                           ConfigurableJointMotion::Free};
    ConfigurableJointMotion m_angular[3] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                            ConfigurableJointMotion::Free};
    SoftJointLimit m_linearLimit{};
    SoftJointLimit m_lowX{};
    SoftJointLimit m_highX{};
    SoftJointLimit m_limitY{};
    SoftJointLimit m_limitZ{};
    JointDrive m_driveX{};
    JointDrive m_driveYZ{};
    Quaternion m_targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int m_rotateOrder = 0;
    bool m_rebased = false;  // wide or free on every axis: frames follow the pose
    btTransform m_ownFrame;  // this body's joint frame in its Bullet body frame, as built
    std::unique_ptr<btGeneric6DofSpring2Constraint> m_constraint;
};

// Pulls the anchors toward each other with Hooke forces (applied before every
// step): spring (N/m) and damper (N s/m) act on the part of the distance
// outside [minDistance, maxDistance].
class SpringJoint final : public Joint {
public:
    ~SpringJoint() override;
    std::string TypeName() const override { return "SpringJoint"; }
    float Spring() const { return m_spring; }
    void SetSpring(float spring) { m_spring = spring < 0.0f ? 0.0f : spring; }
    float Damper() const { return m_damper; }
    void SetDamper(float damper) { m_damper = damper < 0.0f ? 0.0f : damper; }
    float MinDistance() const { return m_minDistance; }
    void SetMinDistance(float d) { m_minDistance = d < 0.0f ? 0.0f : d; }
    float MaxDistance() const { return m_maxDistance; }
    void SetMaxDistance(float d) { m_maxDistance = d < 0.0f ? 0.0f : d; }
    // Distance between the two anchors now (metres).
    float CurrentDistance() const;

    void Build(PhysicsWorld& world) override;
    void Destroy(PhysicsWorld& world) override;
    void PreStep(float dt) override;

private:
    void Anchors(Vector3& a, Vector3& b) const;
    // Joined bodies do not collide unless enableCollision is set.
    void IgnorePair(Rigidbody* other, bool ignore);
    float m_spring = 10.0f;
    float m_damper = 0.2f;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    bool m_built = false;
    bool m_ignoring = false;
};

}  // namespace Engine
