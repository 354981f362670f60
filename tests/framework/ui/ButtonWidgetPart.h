#pragma once

#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/Widgets.h"

namespace UiTest {

// A child `name` of `parent` with a Button and the ButtonWidget over it, as the
// panel templates build them; `pressed` gets the Button a test clicks.
inline Movra::UI::ButtonWidget* AddButtonWidget(Engine::GameObject* parent, const char* name,
                                                Engine::UI::Button*& pressed) {
    Engine::GameObject* object = Engine::UI::CreateUIObject(name, parent);
    pressed = object->AddComponent<Engine::UI::Button>();
    auto* widget = object->AddComponent<Movra::UI::ButtonWidget>();
    widget->targetButton = pressed;
    return widget;
}

}  // namespace UiTest
