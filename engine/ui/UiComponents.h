#pragma once

namespace Engine::UI {

// Registers the UI component types and their fields with the template
// registry (Canvas, CanvasScaler, CanvasGroup, RectTransform, Image, Text,
// Button, Slider, HorizontalLayoutGroup, EventSystem) and the UI's animatable
// properties. Idempotent. Call it before loading templates: the linker keeps
// registrations of a static library only when something calls into them.
void RegisterUiComponents();

}  // namespace Engine::UI
