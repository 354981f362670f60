/*
 * Maps behaviour names to a factory or a ready instance, from which Create answers. Both ways of
 * registering remove the old entry first, so a name has at most one entry and the latest
 * registration wins.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include <algorithm>

namespace Engine {

StateMachineBehaviourRegistry& StateMachineBehaviourRegistry::Global() {
    static StateMachineBehaviourRegistry registry;
    return registry;
}

void StateMachineBehaviourRegistry::RegisterFactory(std::string name, Factory factory) {
    // Has to come before the push_back, which moves `name` away.
    Unregister(name);
    m_entries.push_back(Entry{std::move(name), std::move(factory), nullptr});
}

void StateMachineBehaviourRegistry::RegisterInstance(std::string name,
                                                     std::shared_ptr<StateMachineBehaviour> instance) {
    Unregister(name);
    m_entries.push_back(Entry{std::move(name), nullptr, std::move(instance)});
}

void StateMachineBehaviourRegistry::Unregister(std::string_view name) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.name == name; });
}

bool StateMachineBehaviourRegistry::Contains(std::string_view name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
}

std::shared_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(std::string_view name) const {
    for (const auto& e : m_entries) {
        if (e.name != name) continue;
        if (e.instance) return e.instance;
        // Calling an empty std::function throws, hence the test. An entry with neither instance
        // nor factory gives null although Contains answers true.
        return e.factory ? e.factory() : nullptr;
    }
    return nullptr;
}

}  // namespace Engine
