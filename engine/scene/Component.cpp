/*
 * Answers whether a component is live and passes enabled changes to its object and the current
 * World.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine {

Component::Component() : Object("Component") {}
Component::~Component() = default;

Transform* Component::GetTransform() const { return m_gameObject ? m_gameObject->GetTransform() : nullptr; }

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy() && !IsDestroyRequested();
}

void Component::SetEnabled(bool enabled) {
    // Setting the same value stops here, so neither is notified without a real change. A detached
    // component just stores the flag.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_gameObject) m_gameObject->MarkHierarchyChanged();
    if (World* world = World::Current(); world && m_gameObject) world->OnEnabledChanged(this);
}

}  // namespace Engine
