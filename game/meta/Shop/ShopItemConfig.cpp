/*
 * Binds the fields of a shop item to the names they go by in authored data, and loads an item's
 * two models from their stored paths each time they are asked for.
 */
#include "game/meta/Shop/ShopItemConfig.h"

#include "engine/scene/Assets.h"

namespace Game::Shop::Data {

RAGFLIP_RECORD(SkinData, "Game.Shop.Data.SkinData")
    .Field("skinPath", &SkinData::skinPath)
    .Field("previewPath", &SkinData::previewPath);
RAGFLIP_RECORD(IconData, "Game.Shop.Data.IconData")
    .Field("frontColor", &IconData::frontColor)
    .Field("backColor", &IconData::backColor);
// Items are opened and equipped by itemId, so an item without one fails the check.
RAGFLIP_CONFIG(ShopItemConfig, "Game.Shop.Data.ShopItemConfig")
    .Field("itemId", &ShopItemConfig::itemId)
    .Field("isDefault", &ShopItemConfig::isDefault)
    .Field("skinData", &ShopItemConfig::skinData)
    .Field("iconData", &ShopItemConfig::iconData)
    .Check("itemId", "must not be empty", [](const ShopItemConfig& item) { return !item.itemId.empty(); });

// Nothing is cached in the record, so a changed skinPath takes effect on the next call.
std::shared_ptr<Engine::TemplateAsset> SkinData::GetSkin() const {
    return Engine::Resources::Load<Engine::TemplateAsset>(skinPath);
}

std::shared_ptr<Engine::TemplateAsset> SkinData::GetSkinPreview() const {
    return Engine::Resources::Load<Engine::TemplateAsset>(previewPath);
}

}  // namespace Game::Shop::Data
