#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/SettingsStore.h"
#include "framework/data/DataModel.h"
#include "game/meta/Shop/CategoryType.h"

namespace Game::Shop::Data {

using EquippedItemsMap = std::map<CategoryType, std::string>;

}  // namespace Game::Shop::Data

namespace Movra::Storage {

// The equipped items are stored as an object keyed by category name
// ({"Character": "classic"}); a key naming no category is skipped with a
// warning, so a record from a newer catalogue still loads.
template <>
struct Codec<Game::Shop::Data::EquippedItemsMap> {
    static constexpr bool kObjectLike = true;
    static bool Encode(const Game::Shop::Data::EquippedItemsMap& items, Json& out);
    static void Decode(Game::Shop::Data::EquippedItemsMap& items, const Json& in, const std::string& path);
};

}  // namespace Movra::Storage

namespace Game::Shop::Data {

class ShopConfig;

// The stored shop record.
struct ShopDataModel {
    EquippedItemsMap EquippedItems;       // equipped item id per category
    std::vector<std::string> OpenedItems;  // owned ids, both categories, in the order granted
    CategoryType CurrentProgressCategory = CategoryType::Character;
    std::string CurrentProgressItem;       // the item being earned; "" when none
    int32_t CurrentProgressValue = -1;     // won levels counted towards it; -1 when none
    bool HasNewItems = false;              // granted outside the shop, shop not opened since

    template <typename S>
    static void Describe(S& s) {
        s.Member("EquippedItems", &ShopDataModel::EquippedItems);
        s.Member("OpenedItems", &ShopDataModel::OpenedItems);
        s.Member("CurrentProgressCategory", &ShopDataModel::CurrentProgressCategory);
        s.Member("CurrentProgressItem", &ShopDataModel::CurrentProgressItem);
        s.Member("CurrentProgressValue", &ShopDataModel::CurrentProgressValue);
        s.Member("HasNewItems", &ShopDataModel::HasNewItems);
    }
};

// The player's shop record: what is owned and equipped, and the skin being
// earned. Equips save at once; the progression setters leave saving to their
// callers.
class ShopData final : public Movra::Storage::DataModel<ShopDataModel> {
public:
    // Raised after every equip, with the category and the item id.
    Engine::Event<CategoryType, const std::string&> OnSkinChanged;

    void Inject(Engine::DI::Container& container) override;

    const std::vector<std::string>& OpenedItems() const { return Data().OpenedItems; }
    const std::string& CurrentProgressItem() const { return Data().CurrentProgressItem; }
    CategoryType CurrentProgressCategory() const { return Data().CurrentProgressCategory; }
    int32_t CurrentProgressValue() const { return Data().CurrentProgressValue; }
    const EquippedItemsMap& EquippedItems() const { return Data().EquippedItems; }
    bool HasNewItems() const { return Data().HasNewItems; }
    // The category's equipped id, or "" when it has none.
    std::string EquippedItem(CategoryType categoryType) const;

    bool IsOpen(const std::string& itemId) const;
    // Owns the id (once) and flushes the settings store; the caller saves.
    void OpenItem(const std::string& itemId);
    // Equips, saves, then raises OnSkinChanged.
    void EquipItem(CategoryType categoryType, const std::string& itemId);
    // False for an empty id; else owns and equips it, and with `needNotify`
    // marks it new for the shop badge (and saves).
    bool TryUnlockAndEquip(CategoryType categoryType, const std::string& id, bool needNotify);
    void SetHasNewItem(bool value);
    // The category has an entry and it is not empty.
    bool HasEquippItem(CategoryType categoryType) const;
    // Every item of the reward sequence is owned (others do not count).
    bool AllSkinsUnlocked() const;

    // Progression, not saved here: no item (value -1, category kept), a new
    // item (value 0), and counted levels added (saturating).
    void ResetCurrentProgress();
    void SetProgressItem(CategoryType categoryType, const std::string& itemId);
    void UpdateProgressItem(int32_t value);

    // Writes the pending changes of the settings store (a no-op without one).
    void FlushStore();

private:
    std::shared_ptr<Engine::Platform::ISettingsStore> m_store;
    std::shared_ptr<ShopConfig> m_shopConfig;
};

}  // namespace Game::Shop::Data
