#pragma once

namespace Engine::UI {

// Puts the UI's animatable floats in the animation property registry:
// CanvasGroup "alpha"; RectTransform "anchoredPosition.x/y", "sizeDelta.x/y";
// Image "color.a", "fillAmount"; Text "color.a". Idempotent; the first
// enabled Canvas calls it, programs may call it earlier.
void RegisterUiProperties();

}  // namespace Engine::UI
