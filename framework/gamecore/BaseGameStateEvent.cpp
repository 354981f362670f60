/*
 * Files handlers in one list per state type and runs those whose type fits a given state. The
 * Subscribe overloads, the header's template included, all end in Add, which numbers the
 * subscription; removing it takes both that number and the type it was filed under. CallEvent asks
 * an entry's matcher, or compares exact classes when there is none.
 */
#include "framework/gamecore/BaseGameStateEvent.h"

#include "framework/gamecore/States/BaseGameState.h"

namespace Movra::GameCore::Gameplay {

BaseGameStateEvent::Handle BaseGameStateEvent::Add(std::type_index type, Matcher matches, Handler handler) {
    // Counting starts at 1, so id 0 stays the mark of an empty handle.
    Handle handle{++m_nextId};
    for (auto& entry : m_types) {
        if (entry.type == type) {
            // An entry filed without a matcher takes the first one offered; its earlier handlers
            // then also run for derived states.
            if (!entry.matches) entry.matches = matches;
            entry.handlers.push_back(Entry{handle.id, std::move(handler)});
            return handle;
        }
    }
    m_types.push_back(TypeEntry{type, matches, {Entry{handle.id, std::move(handler)}}});
    return handle;
}

BaseGameStateEvent::Handle BaseGameStateEvent::Subscribe(Handler handler) {
    return Subscribe<States::BaseGameState>(std::move(handler));
}

BaseGameStateEvent::Handle BaseGameStateEvent::Subscribe(std::type_index type, Handler handler) {
    return Add(type, nullptr, std::move(handler));
}

bool BaseGameStateEvent::Unsubscribe(Handle handle) { return Unsubscribe(typeid(States::BaseGameState), handle); }

bool BaseGameStateEvent::Unsubscribe(std::type_index type, Handle handle) {
    for (auto& entry : m_types) {
        if (entry.type != type) continue;
        for (auto it = entry.handlers.begin(); it != entry.handlers.end(); ++it) {
            if (it->id == handle.id) {
                entry.handlers.erase(it);
                return true;
            }
        }
        return false;
    }
    return false;
}

void BaseGameStateEvent::CallEvent(States::BaseGameState& state) const {
    const std::type_index own = typeid(state);
    // Index loop: a handler may subscribe a new type meanwhile (it counts from the next call).
    const size_t typeCount = m_types.size();
    for (size_t i = 0; i < typeCount && i < m_types.size(); ++i) {
        const TypeEntry& entry = m_types[i];
        bool applies = entry.matches ? entry.matches(state) : entry.type == own;
        if (!applies) continue;
        // Subscribing a new type inside a handler may reallocate m_types, so `entry` is not read
        // past this copy. A handler removed meanwhile still runs in this pass.
        std::vector<Entry> snapshot = entry.handlers;
        for (const auto& handler : snapshot) handler.handler(state);
    }
}

}  // namespace Movra::GameCore::Gameplay
