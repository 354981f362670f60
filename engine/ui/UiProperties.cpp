/*
 * Makes single float values of UI components reachable by a type name and a property name, for use
 * by animation. RegisterUiProperties calls Bind once per property, and Bind wraps a typed getter
 * and setter into a FloatPropertyBinder for the global registry. The setters assign the value as
 * given, without clamping.
 */
#include "engine/ui/UiProperties.h"

#include "engine/anim/PropertyBinder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {
namespace {

// The cast to T is unchecked, so the type string must name the same class as T, and a binder must
// only be handed components of that class.
template <typename T, typename Get, typename Set>
void Bind(const char* type, const char* property, Get get, Set set) {
    FloatPropertyBinder binder;
    binder.set = [set](Component& c, float v) { set(static_cast<T&>(c), v); };
    binder.get = [get](const Component& c) { return get(static_cast<const T&>(c)); };
    PropertyBinderRegistry::Global().Register(type, property, std::move(binder));
}

}  // namespace

void RegisterUiProperties() {
    // Later calls return here, so the properties are registered once however many callers ask.
    static bool done = false;
    if (done) return;
    done = true;
    Bind<CanvasGroup>("CanvasGroup", "alpha", [](const CanvasGroup& g) { return g.alpha; },
                      [](CanvasGroup& g, float v) { g.alpha = v; });
    // A binder carries one float, so a vector is split into one property per axis. Writing the
    // field is enough to move the rectangle: the layout pass compares it with the value it saw
    // last.
    Bind<RectTransform>("RectTransform", "anchoredPosition.x",
                        [](const RectTransform& r) { return r.anchoredPosition.x; },
                        [](RectTransform& r, float v) { r.anchoredPosition.x = v; });
    Bind<RectTransform>("RectTransform", "anchoredPosition.y",
                        [](const RectTransform& r) { return r.anchoredPosition.y; },
                        [](RectTransform& r, float v) { r.anchoredPosition.y = v; });
    Bind<RectTransform>("RectTransform", "sizeDelta.x", [](const RectTransform& r) { return r.sizeDelta.x; },
                        [](RectTransform& r, float v) { r.sizeDelta.x = v; });
    Bind<RectTransform>("RectTransform", "sizeDelta.y", [](const RectTransform& r) { return r.sizeDelta.y; },
                        [](RectTransform& r, float v) { r.sizeDelta.y = v; });
    // Only the alpha channel is bound, so a fade leaves red, green and blue as they are.
    Bind<Image>("Image", "color.a", [](const Image& i) { return i.color.a; }, [](Image& i, float v) { i.color.a = v; });
    Bind<Image>("Image", "fillAmount", [](const Image& i) { return i.fillAmount; },
                [](Image& i, float v) { i.fillAmount = v; });
    Bind<Text>("Text", "color.a", [](const Text& t) { return t.color.a; }, [](Text& t, float v) { t.color.a = v; });
}

}  // namespace Engine::UI
