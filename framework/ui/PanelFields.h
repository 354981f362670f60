#pragma once

#include "engine/scene/ComponentRegistry.h"

namespace Movra::UI {

// The fields every panel type declares for templates (its layer and its show
// and hide animators); chained onto a panel type's own declaration.
template <typename T>
Engine::ComponentDeclaration<T>& PanelFields(Engine::ComponentDeclaration<T>& d) {
    return d.Field("m_layerOrder", &T::m_layerOrder).Field("m_animators", &T::m_animators);
}

// The field every animated widget type declares: its show and hide animator.
template <typename T>
Engine::ComponentDeclaration<T>& WidgetFields(Engine::ComponentDeclaration<T>& d) {
    return d.Field("m_uiPanelAnimator", &T::m_uiPanelAnimator);
}

}  // namespace Movra::UI
