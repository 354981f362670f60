#pragma once

#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace DI {
class Container;
}

// Behaviour attached to a GameObject. The World calls the hooks:
//   Awake      once, when the object is first active (after injection)
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before the component's first FixedUpdate or Update
//   FixedUpdate / Update / LateUpdate   while active and enabled
//   OnDisable  each time it stops being active and enabled (also before destruction)
//   OnDestroy  once, when destroyed (only if Awake ran)
// Physics delivers contact and trigger callbacks to the components on the
// collider's object and on its rigid body's object.
class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Services from the container that instantiates the component's template
    // (or that is asked to inject it); runs before Awake.
    virtual void Inject(DI::Container& container) { (void)container; }

    // The component's type name as templates write it; registered types
    // override it.
    virtual std::string TypeName() const { return "Component"; }

    // Asset validation builds each template without running any hook, then
    // asks every component for problems its fields alone cannot show (a list
    // that must name the components below it, say); each is one sentence.
    virtual void CheckAuthoring(std::vector<std::string>& problems) const { (void)problems; }

protected:
    Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Physics callbacks (public so the physics world can deliver them).
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

private:
    friend class GameObject;
    friend class World;

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_wantsUpdates = true;    // Transform opts out
    int m_registryIndex = -1;      // slot in the World's update list
};

}  // namespace Engine
