#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ConfigAsset.h"
#include "game/meta/Shop/CategoryType.h"
#include "game/meta/Shop/ShopItemConfig.h"

namespace Game::Shop::Data {

// The items of one category, in display order.
struct CategoryData {
    CategoryType categoryType = CategoryType::Character;
    std::vector<std::shared_ptr<ShopItemConfig>> allItems;
};

// One step of the skin progression: the item earned after `maxLevels` won levels.
struct UnlockSequenceData {
    CategoryType categoryType = CategoryType::Character;
    std::string id;  // empty in the record answered for an id not in the sequence
    int32_t maxLevels = 0;
};

// The authored shop catalogue (read-only at run time).
class ShopConfig final : public Engine::ConfigAsset {
public:
    std::vector<CategoryData> categoryDatas;
    std::vector<UnlockSequenceData> rewardSequence;

    const std::vector<CategoryData>& CategoryDatas() const { return categoryDatas; }
    const std::vector<UnlockSequenceData>& RewardSequence() const { return rewardSequence; }

    // The items of the first entry of that category. A category the
    // catalogue lacks is a configuration error: logged, and the answer is an
    // empty list.
    const std::vector<std::shared_ptr<ShopItemConfig>>& GetItems(CategoryType categoryType) const;
    // The first item of the category with exactly this id, or null.
    std::shared_ptr<ShopItemConfig> GetItem(CategoryType categoryType, const std::string& id) const;
    // The first sequence entry with this id, or {Character, "", 0}.
    UnlockSequenceData GetSequenceData(const std::string& id) const;
    // Items over all categories.
    int AllItemsCount() const;
};

}  // namespace Game::Shop::Data
