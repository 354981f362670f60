/*
 * Keeps float property accessors in a list keyed by component type and property name. Register
 * holds the list to one entry per pair, which lets Find stop at its first match.
 */
#include "engine/anim/PropertyBinder.h"

#include <algorithm>

namespace Engine {

PropertyBinderRegistry& PropertyBinderRegistry::Global() {
    static PropertyBinderRegistry registry;
    return registry;
}

void PropertyBinderRegistry::Register(std::string componentType, std::string property, FloatPropertyBinder binder) {
    // Each registration gets a new object, and replacing only swaps the entry's pointer. Whoever
    // holds the earlier pointer keeps a working setter and getter.
    auto shared = std::make_shared<const FloatPropertyBinder>(std::move(binder));
    for (auto& e : m_entries) {
        if (e.componentType == componentType && e.property == property) {
            e.binder = std::move(shared);
            return;
        }
    }
    m_entries.push_back(Entry{std::move(componentType), std::move(property), std::move(shared)});
}

void PropertyBinderRegistry::Unregister(std::string_view componentType, std::string_view property) {
    std::erase_if(m_entries,
                  [&](const Entry& e) { return e.componentType == componentType && e.property == property; });
}

std::shared_ptr<const FloatPropertyBinder> PropertyBinderRegistry::Find(std::string_view componentType,
                                                                        std::string_view property) const {
    for (const auto& e : m_entries)
        if (e.componentType == componentType && e.property == property) return e.binder;
    return nullptr;
}

}  // namespace Engine
