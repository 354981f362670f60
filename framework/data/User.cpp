/*
 * Manages the player's items, equipment and coins on top of the persisted profile record. Owned
 * and equipped items are two separate lists in that record, matched by id or by exact class. The
 * coin balance lives in a coins item, and a subscription copies its changes into a reactive
 * property that outlasts any single item. When the record is replaced, that subscription is moved
 * to the new record's coins item before the bonus state is refreshed.
 */
#include "framework/data/User.h"

#include <algorithm>

namespace Modules::Core::Modules::Scripts::Model::User {

// The coins item comes with the first assigned record, so a first run stores
// an empty inventory.
User::User() = default;

void User::OnPersistenceChanged() {
    MirrorCoins(GetOrCreateItem<Item::Currency::CoinsCurrency>());
    Data().AfterLoad();
}

void User::MirrorCoins(const std::shared_ptr<Item::Currency::CoinsCurrency>& coins) {
    // The same item is already subscribed, so a second call changes nothing. The weak pointer
    // identifies the item without keeping it alive.
    if (coins == m_mirroredCoins.lock()) return;
    // The old subscription goes first, so a replaced coins item can no longer write into the
    // mirror.
    m_coinsSubscriber.Dispose();
    m_mirroredCoins = coins;
    m_coinsSubscriber = coins->ReactiveValue().Subscribe([this](const double& value) { m_coinsCountReactive.SetValue(value); });
}

double User::CoinsCount() const {
    auto coins = GetItem<Item::Currency::CoinsCurrency>();
    return coins ? coins->Value() : 0.0;
}

void User::SetCoinsCount(double value) {
    // After a failed load no record was assigned, so the item may be new here.
    auto coins = GetOrCreateItem<Item::Currency::CoinsCurrency>();
    // Subscribing before the value is set lets this change reach the mirror even when the item was
    // just created.
    MirrorCoins(coins);
    coins->SetValue(value);
}

ItemPtr User::GetItem(const std::string& itemId) const {
    for (const auto& item : Data().Items())
        if (item && item->Id() == itemId) return item;
    return nullptr;
}

void User::AddItemRaw(ItemPtr addItem, bool autoEquip, bool autoUnequip) {
    if (!addItem) return;
    ItemPtr target = GetItem(addItem->Id());
    if (target) {
        // Only the amount is merged: owning 5 and adding 3 leaves 8 in the owned item. The passed
        // object is not stored, and the owned one is equipped below.
        target->SetValue(target->Value() + addItem->Value());
    } else {
        Data().Items().push_back(addItem);
        target = addItem;
    }
    if (autoEquip && target->IsEquipable()) EquipItem(target, autoUnequip);
}

void User::DecreaseItemRaw(const ItemPtr& addItem, const std::type_info& type) {
    if (!addItem) return;
    for (const auto& item : Data().Items()) {
        // Both the exact class and the id must match; an item of a derived class is passed over.
        if (item && typeid(*item) == type && item->Id() == addItem->Id()) {
            item->SetValue(item->Value() - addItem->Value());
            return;
        }
    }
}

bool User::IsEquippedItem(const ItemPtr& item) const {
    if (!item) return false;
    const auto& equipped = Data().EquippedItems();
    return std::any_of(equipped.begin(), equipped.end(), [&](const ItemPtr& e) { return e && e->Id() == item->Id(); });
}

ItemPtr User::GetEquippedItem(const std::type_info& type) const {
    for (const auto& item : Data().EquippedItems())
        if (item && typeid(*item) == type) return item;
    return nullptr;
}

void User::EquipItem(const std::string& itemId, bool unequipSameType) {
    if (itemId.find_first_not_of(" \t\r\n") == std::string::npos) return;  // null, empty or blank
    // An unknown id gives a null item, which the other overload ignores.
    EquipItem(GetItem(itemId), unequipSameType);
}

void User::EquipItem(const ItemPtr& item, bool unequipSameType) {
    if (!item) return;
    ItemPtr previous;
    if (unequipSameType) {
        // Taken before the removal because the change event needs it afterwards. Listeners hear
        // the unequip first, then the equip, then the change.
        previous = GetEquippedItem(typeid(*item));
        if (previous) UnequipItem(previous->Id());
    }
    Data().EquippedItems().push_back(item);
    EventItemEquiped.Invoke(item);
    if (previous) EventEquipedItemChanged.Invoke(previous, item);
}

void User::UnequipItem(const ItemPtr& item) {
    if (item) UnequipItem(item->Id());
}

void User::UnequipItem(const std::string& itemId) {
    auto& equipped = Data().EquippedItems();
    std::erase_if(equipped, [&](const ItemPtr& e) { return e && e->Id() == itemId; });
    // The event carries the item found in the owned list, so listeners receive null when no owned
    // item has this id.
    if (!EventItemUnequiped.Empty()) EventItemUnequiped.Invoke(GetItem(itemId));
}

void User::IncAttemptsCount() {
    auto& data = Data();
    // With level 3 and count 2 stored, another attempt at level 3 makes the count 3, while one at
    // level 4 stores level 4 and count 1.
    if (data.AttemptsLevel == data.CurrentLevelIndex.Value()) {
        data.AttemptsCount += 1;
    } else {
        data.AttemptsLevel = data.CurrentLevelIndex.Value();
        data.AttemptsCount = 1;
    }
    Save();
}

}  // namespace Modules::Core::Modules::Scripts::Model::User
