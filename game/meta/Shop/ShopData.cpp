/*
 * Changes the player's shop record and converts its equipped items to and from JSON. The methods
 * differ in what they write: EquipItem and SetHasNewItem save the record, OpenItem only flushes
 * the settings store, and the progression setters do neither. TryUnlockAndEquip builds on the
 * first two kinds, and its order of calls decides what gets saved.
 */
#include "game/meta/Shop/ShopData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"
#include "engine/di/Container.h"
#include "game/meta/Shop/ShopConfig.h"

namespace Movra::Storage {

bool Codec<Game::Shop::Data::EquippedItemsMap>::Encode(const Game::Shop::Data::EquippedItemsMap& items, Json& out) {
    out = Json::object();
    for (const auto& [category, id] : items) out[Game::Shop::Data::CategoryName(category)] = id;
    return true;
}

void Codec<Game::Shop::Data::EquippedItemsMap>::Decode(Game::Shop::Data::EquippedItemsMap& items, const Json& in,
                                                       const std::string& path) {
    // Null leaves the map as the caller passed it.
    if (in.is_null()) return;
    if (!in.is_object()) ThrowWrongKind(in, "an object keyed by category", path);
    for (const auto& [name, value] : in.items()) {
        // Extends the path with this key, so an error in the value points to the exact entry.
        const std::string where = path + "." + Engine::Excerpt(name);
        const auto category = Game::Shop::Data::ParseCategory(name);
        if (!category) {
            Engine::Log::Warning("Shop record: unknown category '{}' at {} is skipped", Engine::Excerpt(name), path);
            continue;
        }
        std::string id;
        DecodeValue(id, value, where);
        // Entries are written over the map without clearing it. "Character" and "0" name the same
        // category, so if both occur the one read last wins.
        items[*category] = std::move(id);
    }
}

}  // namespace Movra::Storage

namespace Game::Shop::Data {

void ShopData::Inject(Engine::DI::Container& container) {
    DataModel<>::Inject(container);
    m_store = container.TryResolve<Engine::Platform::ISettingsStore>();
    m_shopConfig = container.TryResolve<ShopConfig>();
}

std::string ShopData::EquippedItem(CategoryType categoryType) const {
    auto it = Data().EquippedItems.find(categoryType);
    return it == Data().EquippedItems.end() ? std::string() : it->second;
}

bool ShopData::IsOpen(const std::string& itemId) const {
    const auto& opened = Data().OpenedItems;
    return std::find(opened.begin(), opened.end(), itemId) != opened.end();
}

void ShopData::OpenItem(const std::string& itemId) {
    // Keeps the list free of duplicates and skips the flush for an id already owned.
    if (IsOpen(itemId)) return;
    Data().OpenedItems.push_back(itemId);
    FlushStore();
}

void ShopData::EquipItem(CategoryType categoryType, const std::string& itemId) {
    const std::string id = itemId;  // the caller's string may live in the record
    Data().EquippedItems[categoryType] = id;
    Save();
    // Raised last, so a handler that asks for EquippedItem already gets the new id.
    OnSkinChanged.Invoke(categoryType, id);
}

bool ShopData::TryUnlockAndEquip(CategoryType categoryType, const std::string& id, bool needNotify) {
    if (id.empty()) return false;
    // Opening comes before equipping because OpenItem does not save the record; the save inside
    // EquipItem then covers the new id too.
    OpenItem(id);
    EquipItem(categoryType, id);
    if (needNotify) {
        // Set after EquipItem has saved, so it needs a save of its own. Handlers of OnSkinChanged
        // run before this and still see the old flag.
        Data().HasNewItems = true;
        Save();
    }
    return true;
}

void ShopData::SetHasNewItem(bool value) {
    Data().HasNewItems = value;
    Save();
}

bool ShopData::HasEquippItem(CategoryType categoryType) const { return !EquippedItem(categoryType).empty(); }

bool ShopData::AllSkinsUnlocked() const {
    // Without a catalogue there is no step left to earn, so the answer is the same as for an empty
    // sequence.
    if (!m_shopConfig) return true;
    for (const auto& step : m_shopConfig->RewardSequence())
        if (!IsOpen(step.id)) return false;
    return true;
}

void ShopData::ResetCurrentProgress() {
    Data().CurrentProgressItem.clear();
    Data().CurrentProgressValue = -1;
}

void ShopData::SetProgressItem(CategoryType categoryType, const std::string& itemId) {
    Data().CurrentProgressCategory = categoryType;
    Data().CurrentProgressItem = itemId;
    // 0 means an item is chosen with nothing counted yet, unlike the -1 left by
    // ResetCurrentProgress. Call this before UpdateProgressItem, or the count starts from -1.
    Data().CurrentProgressValue = 0;
}

void ShopData::UpdateProgressItem(int32_t value) {
    // Added in 64 bits so the sum cannot overflow before it is limited: 2147483647 plus 1 gives
    // 2147483648, which is stored as 2147483647.
    const int64_t sum = static_cast<int64_t>(Data().CurrentProgressValue) + value;
    Data().CurrentProgressValue = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ShopData::FlushStore() {
    if (m_store) m_store->Save();
}

}  // namespace Game::Shop::Data
