#pragma once

#include <memory>
#include <string>

#include "engine/scene/ConfigAsset.h"
#include "engine/scene/Template.h"

namespace Game::Shop::Data {

// Where an item's models live among the built-in resources ("skins/ninja").
struct SkinData {
    std::string skinPath;     // the in-game model (a whole hero for a character)
    std::string previewPath;  // the visuals-only model the previews show

    // The model at the path, or null (the resource store logs why).
    std::shared_ptr<Engine::TemplateAsset> GetSkin() const;
    std::shared_ptr<Engine::TemplateAsset> GetSkinPreview() const;
};

// The item's icon: sprite names, shown owned (front) or locked (back).
struct IconData {
    std::string frontColor;
    std::string backColor;
};

// One shop item as the shop and the hero see it.
class IShopItem {
public:
    virtual ~IShopItem() = default;
    virtual bool IsDefault() const = 0;
    virtual const std::string& ID() const = 0;
    virtual const Game::Shop::Data::SkinData& SkinData() const = 0;
    virtual const Game::Shop::Data::IconData& IconData() const = 0;
};

// One authored item (an asset of its own, listed by its category).
class ShopItemConfig final : public Engine::ConfigAsset, public IShopItem {
public:
    std::string itemId;  // unique within its category
    bool isDefault = false;
    Game::Shop::Data::SkinData skinData;
    Game::Shop::Data::IconData iconData;

    bool IsDefault() const override { return isDefault; }
    const std::string& ID() const override { return itemId; }
    const Game::Shop::Data::SkinData& SkinData() const override { return skinData; }
    const Game::Shop::Data::IconData& IconData() const override { return iconData; }
};

}  // namespace Game::Shop::Data
