#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reactive.h"
#include "framework/data/DataModel.h"
#include "framework/data/UserModel.h"

namespace Modules::Core::Modules::Scripts::Model::User {

// The data model of the profile.
class User final : public Movra::Storage::DataModel<UserModel> {
public:
    User();

    Engine::Event<ItemPtr> EventItemEquiped;
    Engine::Event<ItemPtr> EventItemUnequiped;
    Engine::Event<ItemPtr, ItemPtr> EventEquipedItemChanged;  // (previous, new)

    double CoinsCount() const;
    void SetCoinsCount(double value);
    // Mirrors the coins item; the same object for the whole run.
    Engine::ReactiveProperty<double>& CoinsCountReactive() { return m_coinsCountReactive; }
    const Engine::ReactiveProperty<double>& CoinsCountReactive() const { return m_coinsCountReactive; }

    ItemPtr GetItem(const std::string& itemId) const;
    template <typename T>
    std::shared_ptr<T> GetItem() const {
        for (const auto& item : Data().Items())
            if (item && typeid(*item) == typeid(T)) return std::static_pointer_cast<T>(item);
        return nullptr;
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> GetItems() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& item : Data().Items())
            if (item && typeid(*item) == typeid(T)) out.push_back(std::static_pointer_cast<T>(item));
        return out;
    }
    template <typename T>
    std::shared_ptr<T> GetOrCreateItem() {
        if (auto existing = GetItem<T>()) return existing;
        auto made = std::make_shared<T>();
        made->SetValue(0.0);
        AddItem<T>(made, true, true);
        return made;
    }
    // Adds the amount to the owned item with the same id (of any class), or
    // adds the item itself; then equips it when asked and equipable.
    template <typename T>
    void AddItem(std::shared_ptr<T> addItem, bool autoEquip, bool autoUnequip) {
        AddItemRaw(std::move(addItem), autoEquip, autoUnequip);
    }
    // Takes the amount from the owned item of exactly class T with the same id.
    template <typename T>
    void DecreaseItem(const std::shared_ptr<T>& addItem) {
        DecreaseItemRaw(addItem, typeid(T));
    }

    bool IsEquippedItem(const ItemPtr& item) const;
    ItemPtr GetEquippedItem(const std::type_info& type) const;
    void EquipItem(const std::string& itemId, bool unequipSameType);
    void EquipItem(const ItemPtr& item, bool unequipSameType);
    void UnequipItem(const ItemPtr& item);
    void UnequipItem(const std::string& itemId);
    // Counts an attempt at the current level and saves the profile.
    void IncAttemptsCount();

protected:
    void OnPersistenceChanged() override;

private:
    void AddItemRaw(ItemPtr addItem, bool autoEquip, bool autoUnequip);
    void DecreaseItemRaw(const ItemPtr& addItem, const std::type_info& type);
    // Points the reactive coins at this item (once per item).
    void MirrorCoins(const std::shared_ptr<Item::Currency::CoinsCurrency>& coins);

    Engine::ReactiveProperty<double> m_coinsCountReactive{0.0};
    Engine::Subscription m_coinsSubscriber;
    std::weak_ptr<Item::Currency::CoinsCurrency> m_mirroredCoins;
};

}  // namespace Modules::Core::Modules::Scripts::Model::User
