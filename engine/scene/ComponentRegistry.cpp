/*
 * Keeps one process-wide map from component type name to factory and field table, filled by static
 * declarations and searched by name without building a temporary string.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

namespace Engine {

namespace {
std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries() {
    static std::map<std::string, ComponentRegistry::Entry, std::less<>> entries;
    return entries;
}
}  // namespace

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    auto& entries = Entries();
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, entry] : Entries()) out.push_back(name);
    return out;
}

void ComponentRegistry::Register(Entry entry) {
    // The key is copied out first because the entry, its name included, is moved into the map.
    std::string name = entry.name;
    Entries().insert_or_assign(std::move(name), std::move(entry));
}

}  // namespace Engine
