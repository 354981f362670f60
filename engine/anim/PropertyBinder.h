#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class Component;

// How a clip reaches a float property of a component it knows only by name:
// (component type name, property name) -> setter, and a getter so crossfades
// can start from the current value. UI and render code register theirs.
struct FloatPropertyBinder {
    std::function<void(Component&, float)> set;
    std::function<float(const Component&)> get;  // may be empty: crossfades then start at the clip's value
};

class PropertyBinderRegistry {
public:
    static PropertyBinderRegistry& Global();

    // Replaces any binder under the same names.
    void Register(std::string componentType, std::string property, FloatPropertyBinder binder);
    void Unregister(std::string_view componentType, std::string_view property);
    // The binder, or null. Bindings keep the answer, so re-registering later
    // affects animators bound afterwards (Animator::Rebind).
    std::shared_ptr<const FloatPropertyBinder> Find(std::string_view componentType, std::string_view property) const;

    // Binds a member pair of component type T:
    //   RegisterFloat<UIPanelAnimatorTarget>("UIPanelAnimatorTarget", "alpha",
    //       &UIPanelAnimatorTarget::SetAlpha, &UIPanelAnimatorTarget::Alpha);
    template <typename T>
        requires std::is_base_of_v<Component, T>
    void RegisterFloat(std::string componentType, std::string property, void (T::*setter)(float),
                       float (T::*getter)() const = nullptr) {
        FloatPropertyBinder b;
        b.set = [setter](Component& c, float v) { (static_cast<T&>(c).*setter)(v); };
        if (getter) b.get = [getter](const Component& c) { return (static_cast<const T&>(c).*getter)(); };
        Register(std::move(componentType), std::move(property), std::move(b));
    }

private:
    struct Entry {
        std::string componentType;
        std::string property;
        std::shared_ptr<const FloatPropertyBinder> binder;
    };
    std::vector<Entry> m_entries;
};

}  // namespace Engine
