/*
 * Keeps the registered modules in the order they were added and finds them by class name,
 * injection container or address. An entry's module reference can turn empty while the entry
 * remains, so searches by name test it first and pass over such entries. When several entries
 * match, the first one added wins. A miss returns null throughout, and the name lookups GetModule
 * and GetContainer also log it.
 */
#include "framework/modules/ModulesContainer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Movra::Modules {

namespace {
void NotFound(const char* kind, const std::string& name) { Engine::Log::Error("{0} '{1}' not found", kind, name); }
}  // namespace

void ModulesContainer::Add(std::shared_ptr<Container> container) {
    if (container && container->Module) m_containers.push_back(std::move(container));
}

// Matches by the container's address. The entry is copied out before the erase, so the caller
// still holds it.
std::shared_ptr<Container> ModulesContainer::Remove(Engine::DI::Container& injection) {
    auto it = std::find_if(m_containers.begin(), m_containers.end(),
                           [&](const auto& entry) { return entry->Injection == &injection; });
    if (it == m_containers.end()) return nullptr;
    auto removed = *it;
    m_containers.erase(it);
    return removed;
}

std::shared_ptr<Container> ModulesContainer::Find(const std::string& name) const {
    for (const auto& entry : m_containers)
        if (Module* module = entry->Module.Get(); module && module->ClassName() == name) return entry;
    return nullptr;
}

Module* ModulesContainer::TryGetModule(const std::string& name) const {
    auto entry = Find(name);
    return entry ? entry->Module.Get() : nullptr;
}

Module* ModulesContainer::GetModule(const std::string& name) const {
    Module* module = TryGetModule(name);
    if (!module) NotFound("Movra.Modules.Module", name);
    return module;
}

// Null means either no entry for this container or one whose module is gone.
Module* ModulesContainer::GetModule(const Engine::DI::Container& injection) const {
    for (const auto& entry : m_containers)
        if (entry->Injection == &injection) return entry->Module.Get();
    return nullptr;
}

std::shared_ptr<Container> ModulesContainer::GetContainer(const std::string& name) const {
    auto entry = Find(name);
    if (!entry) NotFound("Movra.Modules.Container", name);
    return entry;
}

std::shared_ptr<Container> ModulesContainer::GetContainer(const Module& module) const {
    for (const auto& entry : m_containers)
        if (entry->Module.Get() == &module) return entry;
    return nullptr;
}

// With A hidden and B and C shown, added in that order, this answers B.
Module* ModulesContainer::GetActiveModule() const {
    for (const auto& entry : m_containers)
        if (Module* module = entry->Module.Get(); module && module->IsShowed.Value()) return module;
    return nullptr;
}

std::vector<std::string> ModulesContainer::ModuleNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_containers)
        if (Module* module = entry->Module.Get()) names.push_back(module->ClassName());
    return names;
}

}  // namespace Movra::Modules
