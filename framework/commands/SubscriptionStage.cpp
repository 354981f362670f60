/*
 * Keeps lists of subscriptions, searched linearly by key, and disposes them by key or all at once.
 * A null key stands for the container's own address, which keeps such entries apart from the stage
 * keys. A freed key keeps its emptied list, so IsEmpty looks at list contents, not at entries.
 */
#include "framework/commands/SubscriptionStage.h"

namespace Movra::Core {

SubscribersContainer::Key SubscribersContainer::StageKey(SubscriptionStage stage) {
    static const char keys[3] = {0, 0, 0};
    const int index = static_cast<int>(stage);
    // The element's address is the key, not its content; an out-of-range stage, such as 3, shares
    // the key of None.
    return &keys[index >= 0 && index < 3 ? index : 0];
}

void SubscribersContainer::Add(Engine::Subscription subscription, Key key) {
    key = Normalize(key);
    for (auto& [k, list] : m_lists) {
        if (k == key) {
            list.push_back(std::move(subscription));
            return;
        }
    }
    m_lists.emplace_back(key, std::vector<Engine::Subscription>{});
    m_lists.back().second.push_back(std::move(subscription));
}

void SubscribersContainer::FreeSubscribers(Key key) {
    key = Normalize(key);
    for (auto& [k, list] : m_lists) {
        if (k != key) continue;
        // Disposing may subscribe again under the same key: take the list out first.
        std::vector<Engine::Subscription> taken = std::move(list);
        list.clear();
        for (auto& s : taken) s.Dispose();
        // Disposing may have added a key and reallocated m_lists, so the loop must not go on.
        return;
    }
}

void SubscribersContainer::FreeAllSubscribers() {
    // Subscriptions added while disposing land in the emptied m_lists and stay there.
    auto lists = std::move(m_lists);
    m_lists.clear();
    for (auto& [k, list] : lists)
        for (auto& s : list) s.Dispose();
}

bool SubscribersContainer::IsEmpty() const {
    for (const auto& [k, list] : m_lists)
        if (!list.empty()) return false;
    return true;
}

size_t SubscribersContainer::Count(Key key) const {
    key = Normalize(key);
    for (const auto& [k, list] : m_lists)
        if (k == key) return list.size();
    return 0;
}

}  // namespace Movra::Core
