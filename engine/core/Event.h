#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"

namespace Engine {

// Older name of the scoped registration Add returns.
using EventHandle = Connection;

// A multicast event with the semantics the game code leans on:
// - adding a handler twice runs it twice;
// - removing removes one registration (the most recent one), removing an
//   absent handler does nothing;
// - handlers added during a dispatch run from the next one; a handler removed
//   (or whose connection is dropped) during a dispatch is not called again,
//   not even later in that dispatch, so a handler may destroy another receiver.
// Add(fn) answers a Connection that removes the handler when dropped. Handlers
// bound as (object, member function) have identity, so the same pair can be
// removed later without keeping anything. When the receiver is an engine object
// (it has a Life() whose `alive` drops on destruction), its handlers are
// skipped and dropped once it is destroyed. Dispatch does not allocate.
template <typename... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Connection Add(Function fn) {
        Key key;
        key.id = ++m_nextId;
        return Insert(key, std::move(fn), {});
    }

    // A handler that also stops once `receiver`, an engine object, is destroyed.
    template <typename T>
        requires requires(const T* t) { t->Life()->alive; }
    [[nodiscard]] Connection Add(const T* receiver, Function fn) {
        Key key;
        key.id = ++m_nextId;
        return Insert(key, std::move(fn), LifeOf(receiver));
    }

    template <typename T, typename Member>
        requires std::is_member_function_pointer_v<Member>
    void Add(T* object, Member member) {
        // Removed by (object, member), by the object's death or with the event.
        (void)Insert(KeyOf(object, member), [object, member](Args... args) { (object->*member)(args...); },
                     LifeOf(object));
    }

    // Drops one connection made by this event (the same as dropping it).
    void Remove(Connection& connection) { connection.Disconnect(); }
    void Remove(Connection&& connection) { connection.Disconnect(); }

    template <typename T, typename Member>
        requires std::is_member_function_pointer_v<Member>
    void Remove(T* object, Member member) {
        Erase(KeyOf(object, member));
    }

    // Removes the registration with this connection id (see Connection::Id).
    void RemoveId(uint64_t id) {
        if (!id) return;
        Key key;
        key.id = id;
        Erase(key);
    }

    // Removes every registration bound to `object` (an owner going away).
    void RemoveAllOf(const void* object) {
        if (!m_handlers) return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *m_handlers) {
            if (entry.key.object != object) next->push_back(entry);
            else *entry.connected = false;
        }
        m_handlers = std::move(next);
    }

    void Clear() {
        if (m_handlers)
            for (const auto& entry : *m_handlers) *entry.connected = false;
        m_handlers.reset();
    }
    bool Empty() const { return Count() == 0; }
    // Live registrations (those of destroyed receivers no longer count).
    size_t Count() const {
        if (!m_handlers) return 0;
        size_t count = 0;
        for (const auto& entry : *m_handlers) count += entry.Live() ? 1 : 0;
        return count;
    }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = m_handlers;
        if (!snapshot) return;
        bool dead = false;
        for (const auto& entry : *snapshot) {
            if (!*entry.connected) continue;
            if (!entry.Live()) {
                dead = true;
                continue;
            }
            entry.fn(args...);
        }
        if (dead) const_cast<Event*>(this)->PruneDead();
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Key {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> member{};
        uint64_t id = 0;
        bool operator==(const Key& other) const {
            return object == other.object && member == other.member && id == other.id;
        }
    };
    // Reads whether a receiver still lives without knowing its type.
    struct Life {
        std::shared_ptr<const void> holder;
        const bool* alive = nullptr;
    };
    struct Entry {
        Key key;
        Function fn;
        std::shared_ptr<bool> connected;
        Life life;
        bool Live() const { return *connected && (!life.alive || *life.alive); }
    };
    using List = std::vector<Entry>;

    // What connections point at: it dies with the event, so a connection
    // dropped after its event is a no-op.
    struct Source final : ConnectionSource {
        Event* event = nullptr;
        void Disconnect(uint64_t id) override { event->RemoveId(id); }
    };

    template <typename T>
    static Life LifeOf(const T* object) {
        if constexpr (requires { object->Life()->alive; }) {
            if (!object) return {};
            const auto& life = object->Life();
            if (!life) return {};
            return Life{life, &life->alive};
        } else {
            return {};
        }
    }

    template <typename T, typename Member>
    static Key KeyOf(T* object, Member member) {
        static_assert(sizeof(Member) <= sizeof(Key::member), "member pointer larger than expected");
        Key key;
        key.object = static_cast<const void*>(object);
        key.id = 0;
        std::memcpy(key.member.data(), &member, sizeof(Member));
        return key;
    }

    // Answers a connection for handlers added by id; member bindings get an empty one.
    Connection Insert(const Key& key, Function fn, Life life) {
        if (!m_source) {
            m_source = std::make_shared<Source>();
            m_source->event = this;
        }
        auto next = m_handlers ? std::make_shared<List>(*m_handlers) : std::make_shared<List>();
        next->push_back(Entry{key, std::move(fn), std::make_shared<bool>(true), std::move(life)});
        m_handlers = std::move(next);
        if (!key.id) return {};
        return Connection(m_source, key.id);
    }

    void Erase(const Key& key) {
        if (!m_handlers) return;
        for (size_t i = m_handlers->size(); i-- > 0;) {
            if ((*m_handlers)[i].key == key) {
                *(*m_handlers)[i].connected = false;
                auto next = std::make_shared<List>(*m_handlers);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                m_handlers = std::move(next);
                return;
            }
        }
    }

    void PruneDead() {
        if (!m_handlers) return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *m_handlers)
            if (entry.Live()) next->push_back(entry);
        m_handlers = std::move(next);
    }

    std::shared_ptr<const List> m_handlers;
    std::shared_ptr<Source> m_source;
    uint64_t m_nextId = 0;
};

}  // namespace Engine
