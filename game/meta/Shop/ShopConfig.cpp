/*
 * Declares the shop catalogue's records with the checks on its content, and answers lookups by
 * scanning its lists in order. Where a category is listed more than once, GetItems, the
 * default-character check and the sequence check all use its first entry only, so they must keep
 * the same rule. A lookup that finds nothing gives an empty list, a null item or a blank record.
 */
#include "game/meta/Shop/ShopConfig.h"

#include <set>

#include "engine/core/Log.h"

namespace Game::Shop::Data {

namespace {

bool ItemsAreWellFormed(const ShopConfig& config) {
    for (const auto& category : config.categoryDatas) {
        // A fresh set for each category: "classic" may appear once under Character and once under
        // Bonus, but twice under Character fails. The null test comes first, since the other two
        // read the item.
        std::set<std::string> ids;
        for (const auto& item : category.allItems)
            if (!item || item->itemId.empty() || !ids.insert(item->itemId).second) return false;
    }
    return true;
}

// An empty sequence passes. A step fails when its id exists only in another category, or only in a
// repeated entry of its own, because GetItem would not find it there either.
bool SequenceNamesItems(const ShopConfig& config) {
    for (const auto& step : config.rewardSequence) {
        bool found = false;
        for (const auto& category : config.categoryDatas) {
            if (category.categoryType != step.categoryType) continue;
            for (const auto& item : category.allItems) found = found || (item && item->itemId == step.id);
            break;  // only the first entry of a category counts
        }
        if (!found) return false;
    }
    return true;
}

// The hero is the equipped character, so a fresh record needs one to equip.
bool HasDefaultCharacter(const ShopConfig& config) {
    for (const auto& category : config.categoryDatas) {
        if (category.categoryType != CategoryType::Character) continue;
        for (const auto& item : category.allItems)
            if (item && item->isDefault) return true;
        // The first Character entry decides; a default item in a later one is not looked for.
        return false;
    }
    return false;
}

}  // namespace

RAGFLIP_RECORD(CategoryData, "Game.Shop.Data.CategoryData")
    .Field("categoryType", &CategoryData::categoryType)
    .Field("allItems", &CategoryData::allItems);
RAGFLIP_RECORD(UnlockSequenceData, "Game.Shop.Data.UnlockSequenceData")
    .Field("categoryType", &UnlockSequenceData::categoryType)
    .Field("id", &UnlockSequenceData::id)
    .Field("maxLevels", &UnlockSequenceData::maxLevels)
    .NonNegative();
RAGFLIP_CONFIG(ShopConfig, "Game.Shop.Data.ShopConfig")
    .Field("categoryDatas", &ShopConfig::categoryDatas)
    .Field("rewardSequence", &ShopConfig::rewardSequence)
    .Check("categoryDatas", "every item must be set, with an id unique within its category", ItemsAreWellFormed)
    .Check("categoryDatas", "needs a Character category with a default item", HasDefaultCharacter)
    .Check("rewardSequence", "every id must name an item of its category", SequenceNamesItems);

const std::vector<std::shared_ptr<ShopItemConfig>>& ShopConfig::GetItems(CategoryType categoryType) const {
    for (const auto& category : categoryDatas)
        if (category.categoryType == categoryType) return category.allItems;
    Engine::Log::Error("Shop config '{}' has no category {}", DisplayName(), CategoryName(categoryType));
    // The method returns a reference, so the empty list must outlive the call; a local one would
    // leave it dangling.
    static const std::vector<std::shared_ptr<ShopItemConfig>> none;
    return none;
}

std::shared_ptr<ShopItemConfig> ShopConfig::GetItem(CategoryType categoryType, const std::string& id) const {
    // A missing category is logged by GetItems and then ends here as null, while an unknown id in
    // a present category gives null without a log entry.
    for (const auto& item : GetItems(categoryType))
        if (item && item->itemId == id) return item;
    return nullptr;
}

UnlockSequenceData ShopConfig::GetSequenceData(const std::string& id) const {
    for (const auto& step : rewardSequence)
        if (step.id == id) return step;
    // Told apart from a real step by its empty id, not by maxLevels, since a real step may have 0
    // as well.
    return UnlockSequenceData{};
}

int ShopConfig::AllItemsCount() const {
    size_t count = 0;
    // Counts every list entry, including those of a repeated category that GetItems passes over:
    // lists of 5 and 3 give 8.
    for (const auto& category : categoryDatas) count += category.allItems.size();
    return static_cast<int>(count);
}

}  // namespace Game::Shop::Data
