#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// Identifies one registration of a handler added as a plain callable.
struct EventHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// A multicast event with the semantics the game code leans on:
// - adding a handler twice runs it twice;
// - removing removes one registration (the most recent one), removing an
//   absent handler does nothing;
// - a dispatch runs on a snapshot of the handler list, so handlers added or
//   removed during a dispatch take effect from the next one.
// Handlers bound as (object, member function) have identity, so the same pair
// can be removed later without keeping a handle. Dispatch does not allocate.
template <typename... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventHandle Add(Function fn) {
        Key key;
        key.id = ++m_nextId;
        Insert(key, std::move(fn));
        return EventHandle{key.id};
    }

    template <typename T, typename Member>
        requires std::is_member_function_pointer_v<Member>
    void Add(T* object, Member member) {
        Insert(KeyOf(object, member), [object, member](Args... args) { (object->*member)(args...); });
    }

    void Remove(EventHandle handle) {
        if (!handle) return;
        Key key;
        key.id = handle.id;
        Erase(key);
    }

    template <typename T, typename Member>
        requires std::is_member_function_pointer_v<Member>
    void Remove(T* object, Member member) {
        Erase(KeyOf(object, member));
    }

    // Removes every registration bound to `object` (an owner going away).
    void RemoveAllOf(const void* object) {
        if (!m_handlers) return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *m_handlers)
            if (entry.key.object != object) next->push_back(entry);
        m_handlers = std::move(next);
    }

    void Clear() { m_handlers.reset(); }
    bool Empty() const { return !m_handlers || m_handlers->empty(); }
    size_t Count() const { return m_handlers ? m_handlers->size() : 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = m_handlers;
        if (!snapshot) return;
        for (const auto& entry : *snapshot) entry.fn(args...);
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
    struct Entry {
        Key key;
        Function fn;
    };
    using List = std::vector<Entry>;

    template <typename T, typename Member>
    static Key KeyOf(T* object, Member member) {
        static_assert(sizeof(Member) <= sizeof(Key::member), "member pointer larger than expected");
        Key key;
        key.object = static_cast<const void*>(object);
        std::memcpy(key.member.data(), &member, sizeof(Member));
        return key;
    }

    void Insert(const Key& key, Function fn) {
        auto next = m_handlers ? std::make_shared<List>(*m_handlers) : std::make_shared<List>();
        next->push_back(Entry{key, std::move(fn)});
        m_handlers = std::move(next);
    }

    void Erase(const Key& key) {
        if (!m_handlers) return;
        for (size_t i = m_handlers->size(); i-- > 0;) {
            if ((*m_handlers)[i].key == key) {
                auto next = std::make_shared<List>(*m_handlers);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                m_handlers = std::move(next);
                return;
            }
        }
    }

    std::shared_ptr<const List> m_handlers;
    uint64_t m_nextId = 0;
};

}  // namespace Engine
