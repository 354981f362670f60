#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace Engine {

// Ends one subscription (to a reactive value, a subject, a timer) when
// disposed or destroyed. Move-only; disposing twice, or after the source is
// gone, does nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : m_dispose(std::move(dispose)) {}
    Subscription(Subscription&& other) noexcept : m_dispose(std::exchange(other.m_dispose, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            m_dispose = std::exchange(other.m_dispose, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto dispose = std::exchange(m_dispose, {})) dispose();
    }
    // True until disposed (an empty subscription is not active).
    bool Active() const { return static_cast<bool>(m_dispose); }

private:
    std::function<void()> m_dispose;
};

// Many subscriptions ended together. After Dispose() it stays disposed: what
// is added later is disposed at once. Clear() disposes the current ones and
// keeps accepting new ones.
class CompositeSubscription {
public:
    CompositeSubscription() = default;
    CompositeSubscription(const CompositeSubscription&) = delete;
    CompositeSubscription& operator=(const CompositeSubscription&) = delete;
    ~CompositeSubscription() { Dispose(); }

    void Add(Subscription subscription) {
        if (m_disposed) {
            subscription.Dispose();
            return;
        }
        m_items.push_back(std::move(subscription));
    }
    CompositeSubscription& operator+=(Subscription subscription) {
        Add(std::move(subscription));
        return *this;
    }
    void Dispose() {
        m_disposed = true;
        Clear();
    }
    void Clear() {
        // Disposing may run code that adds here; take the list out first.
        std::vector<Subscription> items = std::move(m_items);
        m_items.clear();
        for (auto& item : items) item.Dispose();
    }
    size_t Count() const { return m_items.size(); }
    bool IsDisposed() const { return m_disposed; }

private:
    std::vector<Subscription> m_items;
    bool m_disposed = false;
};

namespace detail {

// The observer list shared by subjects and properties. Dispatch runs on a
// snapshot (observers added meanwhile wait for the next value), but an
// observer disposed meanwhile is not called any more, not even later in the
// same dispatch: once Dispose returns, the handler never runs again.
template <typename T>
class ObserverList {
public:
    using Handler = std::function<void(const T&)>;

    Subscription Add(Handler handler) {
        auto node = std::make_shared<Node>();
        node->handler = std::move(handler);
        auto next = m_nodes ? std::make_shared<List>(*m_nodes) : std::make_shared<List>();
        next->push_back(node);
        m_nodes = std::move(next);
        std::weak_ptr<Shared> weak = m_shared;
        std::weak_ptr<Node> weakNode = node;
        return Subscription([weak, weakNode] {
            auto shared = weak.lock();
            auto node = weakNode.lock();
            if (node) node->active = false;
            if (shared && node) shared->owner->Remove(node.get());
        });
    }

    void Dispatch(const T& value) const {
        std::shared_ptr<const List> snapshot = m_nodes;
        if (!snapshot) return;
        for (const auto& node : *snapshot)
            if (node->active) node->handler(value);
    }

    size_t Count() const { return m_nodes ? m_nodes->size() : 0; }

    ObserverList() : m_shared(std::make_shared<Shared>(Shared{this})) {}
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    ~ObserverList() {
        if (m_nodes)
            for (const auto& node : *m_nodes) node->active = false;
    }

private:
    struct Node {
        Handler handler;
        bool active = true;
    };
    using List = std::vector<std::shared_ptr<Node>>;
    struct Shared {
        ObserverList* owner;
    };

    void Remove(const Node* node) {
        if (!m_nodes) return;
        for (size_t i = 0; i < m_nodes->size(); ++i) {
            if ((*m_nodes)[i].get() == node) {
                auto next = std::make_shared<List>(*m_nodes);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                m_nodes = std::move(next);
                return;
            }
        }
    }

    std::shared_ptr<const List> m_nodes;
    std::shared_ptr<Shared> m_shared;  // subscriptions hold it weakly to notice the list going away
};

}  // namespace detail

// A stream of values pushed by OnNext to every subscriber.
template <typename T>
class Subject {
public:
    using Handler = std::function<void(const T&)>;
    void OnNext(const T& value) { m_observers.Dispatch(value); }
    Subscription Subscribe(Handler handler) { return m_observers.Add(std::move(handler)); }
    bool HasObservers() const { return m_observers.Count() > 0; }

private:
    detail::ObserverList<T> m_observers;
};

// A value that tells its subscribers when it changes. Subscribe delivers the
// current value at once, then every change; SubscribeSkipCurrent only the
// changes. SetValue notifies only when the new value differs.
template <typename T>
class ReactiveProperty {
public:
    using Handler = std::function<void(const T&)>;

    ReactiveProperty() = default;
    explicit ReactiveProperty(T value) : m_value(std::move(value)) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;

    const T& Value() const { return m_value; }
    void SetValue(const T& value) {
        if (m_value == value) return;
        m_value = value;
        m_observers.Dispatch(m_value);
    }
    void SetValueAndForceNotify(const T& value) {
        m_value = value;
        m_observers.Dispatch(m_value);
    }
    Subscription Subscribe(Handler handler) {
        Handler first = handler;
        Subscription subscription = m_observers.Add(std::move(handler));
        first(m_value);
        return subscription;
    }
    Subscription SubscribeSkipCurrent(Handler handler) { return m_observers.Add(std::move(handler)); }
    bool HasObservers() const { return m_observers.Count() > 0; }

private:
    T m_value{};
    detail::ObserverList<T> m_observers;
};

// Timers on the frame clock, run in the Routines phase (with the tweens).
// Disposing the subscription cancels the timer.
namespace Timers {
// Calls `fn` once, `seconds` after now.
Subscription After(float seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
// Calls `fn` every `seconds` (the first time `seconds` after now) until disposed.
Subscription Every(float seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
}  // namespace Timers

}  // namespace Engine
