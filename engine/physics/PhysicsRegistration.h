#pragma once

#include "engine/physics/PhysicsWorld.h"

namespace Engine {

// How bodies, colliders, joints and the layer matrix tell their world that
// they joined, changed or left. Internal to the physics layer.
struct PhysicsRegistration {
    static void AddCollider(PhysicsWorld& w, Collider* c) { w.AddCollider(c); }
    static void RemoveCollider(PhysicsWorld& w, Collider* c) { w.RemoveCollider(c); }
    static void ColliderChanged(PhysicsWorld& w, Collider* c) { w.ColliderChanged(c); }
    static void AddBody(PhysicsWorld& w, Rigidbody* b) { w.AddBody(b); }
    static void RemoveBody(PhysicsWorld& w, Rigidbody* b) { w.RemoveBody(b); }
    static void BodyChanged(PhysicsWorld& w, Rigidbody* b) { w.BodyChanged(b); }
    static void BodyTurnedDynamic(PhysicsWorld& w, Rigidbody* b) { w.BodyTurnedDynamic(b); }
    static void AddJoint(PhysicsWorld& w, Joint* j) { w.AddJoint(j); }
    static void RemoveJoint(PhysicsWorld& w, Joint* j) { w.RemoveJoint(j); }
    static void JointChanged(PhysicsWorld& w, Joint* j) { w.JointChanged(j); }
    static void LayerMatrixChanged(PhysicsWorld& w, int relaxedLayer) { w.LayerMatrixChanged(relaxedLayer); }
};

}  // namespace Engine
