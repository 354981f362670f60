#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace Engine {

// Whatever a Connection disconnects from (an Event's registrations).
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual void Disconnect(uint64_t id) = 0;
};

// One registration of a handler, owned by whoever made it: dropping the
// connection (or assigning over it) removes the handler, also from inside a
// dispatch, and it is safe when the event has gone first. Movable, not copyable.
// Keep it as a member next to what the handler touches, so both go together.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<ConnectionSource> source, uint64_t id) : m_source(std::move(source)), m_id(id) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : m_source(std::move(other.m_source)), m_id(std::exchange(other.m_id, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            m_source = std::move(other.m_source);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~Connection() { Disconnect(); }

    void Disconnect() {
        const uint64_t id = std::exchange(m_id, 0);
        if (auto source = std::exchange(m_source, {}).lock(); source && id) source->Disconnect(id);
    }
    // Leaves the handler registered for the event's whole life.
    void Release() {
        m_source.reset();
        m_id = 0;
    }
    // Held and its event still exists (the handler may have been removed by other means).
    bool Connected() const { return m_id != 0 && !m_source.expired(); }
    explicit operator bool() const { return Connected(); }
    // Names the registration for Event::RemoveId (bookkeeping such as a signal bus).
    uint64_t Id() const { return m_id; }

private:
    std::weak_ptr<ConnectionSource> m_source;
    uint64_t m_id = 0;
};

}  // namespace Engine
