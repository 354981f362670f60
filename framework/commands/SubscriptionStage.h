#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Reactive.h"

namespace Movra::Core {

// The life stage of modules and panels.
enum class SubscriptionStage : int {
    None = 0,      // not initialised, or destroyed
    Inactive = 1,  // initialised, not shown
    Show = 2,      // shown
};

// Subscriptions filed under a key, released together. Modules and panels file
// them under their current stage, so what was subscribed while shown goes on
// hide and what was subscribed while inactive goes on destruction.
class SubscribersContainer {
public:
    using Key = const void*;

    // The key a stage files under (stable addresses, distinct per stage).
    static Key StageKey(SubscriptionStage stage);

    // Subscribes to `stream` (anything with Subscribe(handler) -> Subscription)
    // and files the subscription under `key`; a null key means this container.
    template <typename Stream, typename Handler>
    void Subscribe(Stream& stream, Handler&& handler, Key key) {
        Add(stream.Subscribe(std::forward<Handler>(handler)), key);
    }
    void Add(Engine::Subscription subscription, Key key);
    // Disposes and clears that key's list.
    void FreeSubscribers(Key key);
    void FreeAllSubscribers();
    bool IsEmpty() const;
    size_t Count(Key key) const;

private:
    Key Normalize(Key key) const { return key ? key : this; }
    std::vector<std::pair<Key, std::vector<Engine::Subscription>>> m_lists;
};

// Subscribe / FreeSubscribers for a part that files its subscriptions by its
// current stage (panels and modules): `Owner` has the public members
// `CurrentSubscriptionStage` and `SubscribersContainer`.
template <typename Owner>
class StagedSubscriptions {
public:
    // Files the subscription under the current stage (released on hide, or on
    // destruction for those made while inactive), or under `key`.
    template <typename Stream, typename Handler>
    void Subscribe(Stream& stream, Handler&& handler) {
        Container().Subscribe(stream, std::forward<Handler>(handler), CurrentKey());
    }
    template <typename Stream, typename Handler>
    void Subscribe(Stream& stream, Handler&& handler, SubscribersContainer::Key key) {
        Container().Subscribe(stream, std::forward<Handler>(handler), key);
    }
    void FreeSubscribers() { Container().FreeSubscribers(CurrentKey()); }
    void FreeSubscribers(SubscribersContainer::Key key) { Container().FreeSubscribers(key); }

protected:
    SubscribersContainer::Key CurrentKey() const {
        return SubscribersContainer::StageKey(static_cast<const Owner&>(*this).CurrentSubscriptionStage);
    }

private:
    SubscribersContainer& Container() { return static_cast<Owner&>(*this).SubscribersContainer; }
};

}  // namespace Movra::Core
