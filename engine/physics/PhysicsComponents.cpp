// What templates and scenes can say about bodies, colliders and joints. Values
// go through the components' setters, so a template builds what code would;
// the ranges refuse what the setters would otherwise quietly repair.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace Engine {

namespace {

// Both ends are inclusive, and a NaN limit fails the comparisons, so it is refused.
// ConfigurableJoint's checks call this with [-180, 180] for the two X limits and with [0, 180] for
// Y and Z: a limit of 180 passes, 180.5 does not.
bool WithinDegrees(const SoftJointLimit& l, float low, float high) { return l.limit >= low && l.limit <= high; }

// Folds a template's list of flags into the single value that SetConstraints takes. The fold
// starts from None, so an empty list gives None and clears the constraints. The order of the names
// makes no difference, and naming a flag twice adds nothing.
RigidbodyConstraints Combine(const std::vector<RigidbodyConstraints>& flags) {
    RigidbodyConstraints all = RigidbodyConstraints::None;
    for (RigidbodyConstraints f : flags) all = all | f;
    return all;
}

// A MeshCollider's triangles, written and checked as one value.
struct TriangleMesh {
    // Positions that the indices refer to by place, counting from 0. Reordering or removing one
    // changes which triangles the indices describe.
    std::vector<Vector3> vertices;
    // Read in runs of three, one run per triangle. Vertices can be shared: 0, 1, 2, 0, 2, 3 makes
    // two triangles out of four vertices.
    std::vector<uint32_t> indices;
};

// Runs as the check on the TriangleMesh record, where both lists can be seen together. With four
// vertices, the indices 0, 1, 2, 0, 2, 3 pass; 0, 1, 4 fails because 4 is not below the count, and
// 0, 1 fails because it is not a whole triangle. An empty index list passes both tests, with or
// without vertices.
bool TrianglesFit(const TriangleMesh& m) {
    const size_t count = m.vertices.size();
    return m.indices.size() % 3 == 0 &&
           std::all_of(m.indices.begin(), m.indices.end(), [&](uint32_t i) { return i < count; });
}

}  // namespace

// The strings are what a template writes and the enumerators are what the setters receive.
// Changing a string changes the file format, so templates that use the old name stop matching.
// PhysicMaterial uses these names for both frictionCombine and bounceCombine.
RAGFLIP_ENUM(PhysicMaterialCombine, {"Average", PhysicMaterialCombine::Average},
             {"Minimum", PhysicMaterialCombine::Minimum}, {"Multiply", PhysicMaterialCombine::Multiply},
             {"Maximum", PhysicMaterialCombine::Maximum});
// Single-axis flags and grouped ones are both listed, so a template can mix them, as in
// ["FreezePosition", "FreezeRotationX"]. Each name is looked up by itself, and Combine then merges
// the results for the Rigidbody's "constraints".
RAGFLIP_ENUM(RigidbodyConstraints, {"None", RigidbodyConstraints::None},
             {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
             {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
             {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
             {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
             {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
             {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
             {"FreezePosition", RigidbodyConstraints::FreezePosition},
             {"FreezeRotation", RigidbodyConstraints::FreezeRotation}, {"FreezeAll", RigidbodyConstraints::FreezeAll});
// The values a template may give for a Rigidbody's "collisionDetection". A mode added to the enum
// needs an entry here before a template can name it.
RAGFLIP_ENUM(CollisionDetectionMode, {"Discrete", CollisionDetectionMode::Discrete},
             {"Continuous", CollisionDetectionMode::Continuous},
             {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
             {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative});
// A Rigidbody's "interpolation" can be given only as one of these two names.
RAGFLIP_ENUM(RigidbodyInterpolation, {"None", RigidbodyInterpolation::None},
             {"Interpolate", RigidbodyInterpolation::Interpolate});
// Shared by the six motion properties of ConfigurableJoint, three linear and three angular, so a
// name added here becomes available to all of them.
RAGFLIP_ENUM(ConfigurableJointMotion, {"Locked", ConfigurableJointMotion::Locked},
             {"Limited", ConfigurableJointMotion::Limited}, {"Free", ConfigurableJointMotion::Free});

// A range such as Positive() or AtLeast(1) applies to the property just before it, so keep the two
// together when reordering. Mass must be above zero, while both drags may be exactly zero.
// "constraints" and "centerOfMass" are given only a setter, unlike the rest, which pair a getter
// with one. For "constraints" the file holds a list, and the body receives the one value that
// Combine makes of it.
RAGFLIP_COMPONENT(Rigidbody, "Rigidbody")
    .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass).Positive()
    .Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag).NonNegative()
    .Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag).NonNegative()
    .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
    .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
    // A list of flags: ["FreezeRotationX", "FreezeRotationZ"].
    .Property<std::vector<RigidbodyConstraints>>(
        "constraints", [](Rigidbody& b, const std::vector<RigidbodyConstraints>& f) { b.SetConstraints(Combine(f)); })
    .Property("solverIterations", &Rigidbody::SolverIterations, &Rigidbody::SetSolverIterations).AtLeast(1)
    .Property("solverVelocityIterations", &Rigidbody::SolverVelocityIterations,
              &Rigidbody::SetSolverVelocityIterations)
    .AtLeast(1)
    .Property("maxAngularVelocity", &Rigidbody::MaxAngularVelocity, &Rigidbody::SetMaxAngularVelocity).Positive()
    .Property("maxDepenetrationVelocity", &Rigidbody::MaxDepenetrationVelocity, &Rigidbody::SetMaxDepenetrationVelocity)
    .Positive()
    .Property("collisionDetection", &Rigidbody::CollisionDetection, &Rigidbody::SetCollisionDetection)
    .Property("interpolation", &Rigidbody::Interpolation, &Rigidbody::SetInterpolation)
    .Property("neverSleep", &Rigidbody::NeverSleep, &Rigidbody::SetNeverSleep)
    // Set: fixed there; absent: computed from the colliders.
    .Property<Vector3>("centerOfMass", [](Rigidbody& b, const Vector3& c) { b.SetCenterOfMass(c); });

// The fields bind straight to data members, with no setter in between, so these ranges are the
// only check made on the way in. Friction has no upper bound: 1.5 is accepted and -0.1 is refused.
// Bounciness has to stay between 0 and 1. Colliders take the whole record as their "material".
RAGFLIP_RECORD(PhysicMaterial, "PhysicMaterial")
    .Field("dynamicFriction", &PhysicMaterial::dynamicFriction).NonNegative()
    .Field("staticFriction", &PhysicMaterial::staticFriction).NonNegative()
    .Field("bounciness", &PhysicMaterial::bounciness).Between(0.0, 1.0)
    .Field("frictionCombine", &PhysicMaterial::frictionCombine)
    .Field("bounceCombine", &PhysicMaterial::bounceCombine);

// Fields every collider has.
RAGFLIP_RECORD(Collider, "Collider")
    .Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger)
    .Property("material", &Collider::Material, &Collider::SetMaterial);

// Base<Collider>() brings in "isTrigger" and "material", so the shapes don't repeat them. A size
// component may be 0, which allows a flat box, but not negative.
RAGFLIP_COMPONENT(BoxCollider, "BoxCollider")
    .Base<Collider>()
    .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
    .Property("size", &BoxCollider::Size, &BoxCollider::SetSize).NonNegative();

// Stricter than the box's size: a radius of 0 is refused here, not only a negative one.
RAGFLIP_COMPONENT(SphereCollider, "SphereCollider")
    .Base<Collider>()
    .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
    .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius).Positive();

// The radius must be above zero, while the height may be 0. Each is checked by itself, and no rule
// here relates one to the other. "direction" is a number between 0 and 2, not a name, so it needs
// no enum table.
RAGFLIP_COMPONENT(CapsuleCollider, "CapsuleCollider")
    .Base<Collider>()
    .Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
    .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius).Positive()
    .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight).NonNegative()
    .Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection).Between(0, 2);

// "vertices": [[x, y, z], ...] in the object's space; "indices": three per triangle.
RAGFLIP_RECORD(TriangleMesh, "TriangleMesh")
    .Field("vertices", &TriangleMesh::vertices)
    .Field("indices", &TriangleMesh::indices)
    .Check("indices", "must be three per triangle, each naming one of the vertices", TrianglesFit);

// Vertices and indices travel as one "mesh" value, so SetMesh receives a matching pair that
// TrianglesFit can judge as a whole; as two properties, new indices could meet old vertices. The
// getter builds a fresh TriangleMesh from the collider's lists. The setter takes its argument by
// value and moves both vectors on, which spares another copy of a large mesh.
RAGFLIP_COMPONENT(MeshCollider, "MeshCollider")
    .Base<Collider>()
    .Property("convex", &MeshCollider::Convex, &MeshCollider::SetConvex)
    .Property<TriangleMesh>(
        "mesh", [](const MeshCollider& m) { return TriangleMesh{m.Vertices(), m.Indices()}; },
        [](MeshCollider& m, TriangleMesh mesh) { m.SetMesh(std::move(mesh.vertices), std::move(mesh.indices)); });

// Fields every joint has. "connectedBody" names an object of the same file
// ({"object": "<id>"} or {"path": "A/B"}) and takes its Rigidbody; absent or
// null connects to the world.
RAGFLIP_RECORD(Joint, "Joint")
    .Property<Ref<Rigidbody>>(
        "connectedBody", [](const Joint& j) { return Ref<Rigidbody>(j.ConnectedBody()); },
        [](Joint& j, const Ref<Rigidbody>& body) { j.SetConnectedBody(body.Get()); })
    .Property("anchor", &Joint::Anchor, &Joint::SetAnchor)
    .Property("connectedAnchor", &Joint::ConnectedAnchor, &Joint::SetConnectedAnchor)
    .Property("autoConfigureConnectedAnchor", &Joint::AutoConfigureConnectedAnchor,
              &Joint::SetAutoConfigureConnectedAnchor)
    .Property("axis", &Joint::Axis, &Joint::SetAxis).NonZeroVector()
    .Property("enableCollision", &Joint::EnableCollision, &Joint::SetEnableCollision);

// Degrees for angular limits, metres for the linear one.
RAGFLIP_RECORD(SoftJointLimit, "SoftJointLimit")
    .Field("limit", &SoftJointLimit::limit)
    .Field("bounciness", &SoftJointLimit::bounciness).Between(0.0, 1.0)
    .Field("contactDistance", &SoftJointLimit::contactDistance).NonNegative();

// Used for both "angularXDrive" and "angularYZDrive". Zero is accepted for all three numbers; only
// negative values are refused.
RAGFLIP_RECORD(JointDrive, "JointDrive")
    .Field("positionSpring", &JointDrive::positionSpring).NonNegative()
    .Field("positionDamper", &JointDrive::positionDamper).NonNegative()
    .Field("maximumForce", &JointDrive::maximumForce).NonNegative();

// SoftJointLimit leaves "limit" unbounded because its unit depends on the property that holds it,
// so the ranges are checked here, where that is known. The checks read the joint through its
// getters and therefore judge what the setters stored. X has separate low and high limits that may
// be negative but must be in order: -30 and 45 pass, 20 and 10 fail, equal values pass. Y and Z
// have one limit each, from 0 to 180.
RAGFLIP_COMPONENT(ConfigurableJoint, "ConfigurableJoint")
    .Base<Joint>()
    .Property("secondaryAxis", &ConfigurableJoint::SecondaryAxis, &ConfigurableJoint::SetSecondaryAxis).NonZeroVector()
    .Property("configuredInWorldSpace", &ConfigurableJoint::ConfiguredInWorldSpace,
              &ConfigurableJoint::SetConfiguredInWorldSpace)
    .Property("xMotion", &ConfigurableJoint::XMotion, &ConfigurableJoint::SetXMotion)
    .Property("yMotion", &ConfigurableJoint::YMotion, &ConfigurableJoint::SetYMotion)
    .Property("zMotion", &ConfigurableJoint::ZMotion, &ConfigurableJoint::SetZMotion)
    .Property("angularXMotion", &ConfigurableJoint::AngularXMotion, &ConfigurableJoint::SetAngularXMotion)
    .Property("angularYMotion", &ConfigurableJoint::AngularYMotion, &ConfigurableJoint::SetAngularYMotion)
    .Property("angularZMotion", &ConfigurableJoint::AngularZMotion, &ConfigurableJoint::SetAngularZMotion)
    .Property("linearLimit", &ConfigurableJoint::LinearLimit, &ConfigurableJoint::SetLinearLimit)
    .Property("lowAngularXLimit", &ConfigurableJoint::LowAngularXLimit, &ConfigurableJoint::SetLowAngularXLimit)
    .Property("highAngularXLimit", &ConfigurableJoint::HighAngularXLimit, &ConfigurableJoint::SetHighAngularXLimit)
    .Property("angularYLimit", &ConfigurableJoint::AngularYLimit, &ConfigurableJoint::SetAngularYLimit)
    .Property("angularZLimit", &ConfigurableJoint::AngularZLimit, &ConfigurableJoint::SetAngularZLimit)
    .Property("angularXDrive", &ConfigurableJoint::AngularXDrive, &ConfigurableJoint::SetAngularXDrive)
    .Property("angularYZDrive", &ConfigurableJoint::AngularYZDrive, &ConfigurableJoint::SetAngularYZDrive)
    // Euler degrees, like an object's rotation.
    .Property("targetRotation", &ConfigurableJoint::TargetRotation, &ConfigurableJoint::SetTargetRotation)
    .Check("linearLimit.limit", "must be >= 0", [](const ConfigurableJoint& j) { return j.LinearLimit().limit >= 0.0f; })
    .Check("lowAngularXLimit.limit", "must be within [-180, 180]",
           [](const ConfigurableJoint& j) { return WithinDegrees(j.LowAngularXLimit(), -180.0f, 180.0f); })
    .Check("highAngularXLimit.limit", "must be within [-180, 180]",
           [](const ConfigurableJoint& j) { return WithinDegrees(j.HighAngularXLimit(), -180.0f, 180.0f); })
    .Check("highAngularXLimit.limit", "must not be below lowAngularXLimit.limit",
           [](const ConfigurableJoint& j) { return j.HighAngularXLimit().limit >= j.LowAngularXLimit().limit; })
    .Check("angularYLimit.limit", "must be within [0, 180]",
           [](const ConfigurableJoint& j) { return WithinDegrees(j.AngularYLimit(), 0.0f, 180.0f); })
    .Check("angularZLimit.limit", "must be within [0, 180]",
           [](const ConfigurableJoint& j) { return WithinDegrees(j.AngularZLimit(), 0.0f, 180.0f); });

// The final check compares the two distances as the joint holds them, so a distance the template
// leaves out still counts with the value the joint has. A minimum of 0.5 with a maximum of 0.2 is
// refused; equal distances are accepted.
RAGFLIP_COMPONENT(SpringJoint, "SpringJoint")
    .Base<Joint>()
    .Property("spring", &SpringJoint::Spring, &SpringJoint::SetSpring).NonNegative()
    .Property("damper", &SpringJoint::Damper, &SpringJoint::SetDamper).NonNegative()
    .Property("minDistance", &SpringJoint::MinDistance, &SpringJoint::SetMinDistance).NonNegative()
    .Property("maxDistance", &SpringJoint::MaxDistance, &SpringJoint::SetMaxDistance).NonNegative()
    .Check("maxDistance", "must not be less than minDistance",
           [](const SpringJoint& j) { return j.MaxDistance() >= j.MinDistance(); });

}  // namespace Engine
