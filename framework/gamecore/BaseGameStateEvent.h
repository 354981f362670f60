#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Movra::GameCore::Gameplay::States {
class BaseGameState;
}

namespace Movra::GameCore::Gameplay {

// Handlers of state enters (or exits) filed by state type. A call reaches the
// handlers of every registered type the state is (its own class or a base),
// types in the order they were first registered, each type's handlers in
// subscription order on a copy of the list.
class BaseGameStateEvent {
public:
    using Handler = std::function<void(States::BaseGameState&)>;
    // Identifies one subscription, for Unsubscribe.
    struct Handle {
        uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
    };

    template <typename T>
    Handle Subscribe(Handler handler) {
        if constexpr (std::is_same_v<T, States::BaseGameState>)
            return Add(typeid(T), [](const States::BaseGameState&) { return true; }, std::move(handler));
        else
            return Add(typeid(T), [](const States::BaseGameState& s) { return dynamic_cast<const T*>(&s) != nullptr; },
                       std::move(handler));
    }
    // Every state.
    Handle Subscribe(Handler handler);
    // States of exactly this class (a run-time type cannot answer for its bases).
    Handle Subscribe(std::type_index type, Handler handler);

    // Whether the handler was found (under that type) and removed.
    template <typename T>
    bool Unsubscribe(Handle handle) {
        return Unsubscribe(typeid(T), handle);
    }
    bool Unsubscribe(Handle handle);  // under the every-state entry
    bool Unsubscribe(std::type_index type, Handle handle);

    void CallEvent(States::BaseGameState& state) const;

private:
    using Matcher = bool (*)(const States::BaseGameState&);
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    struct TypeEntry {
        std::type_index type;
        Matcher matches;  // null: exactly `type`
        std::vector<Entry> handlers;
    };
    Handle Add(std::type_index type, Matcher matches, Handler handler);

    std::vector<TypeEntry> m_types;
    uint64_t m_nextId = 0;
};

}  // namespace Movra::GameCore::Gameplay
