// The shop catalogue's content rules, run by the asset validation: every item
// has an id of its own, every character is a whole hero (a template whose root
// carries SkinView and PlayerController) with a loadable preview, and one
// character is the default (the catalogue's own reading checks the reward
// sequence's ids).
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/scene/Assets.h"
#include "engine/scene/AssetValidation.h"
#include "engine/scene/Template.h"
#include "game/meta/Shop/ShopConfig.h"

namespace Game::Character::SkinModule {

namespace {

using Shop::Data::CategoryType;

bool RootHas(const nlohmann::json& root, const char* type) {
    if (!root.contains("components") || !root["components"].is_array()) return false;
    for (const auto& component : root["components"])
        if (component.is_object() && component.value("type", std::string()) == type) return true;
    return false;
}

void CheckShopSkins(Engine::Assets& assets, Engine::AssetReport& report) {
    std::string error;
    const Engine::AssetKey key{Engine::AssetKey::By::Address, "ShopConfig"};
    if (!assets.Catalogue().FindByAddress(key.value)) return;  // no shop in this assets folder
    auto config = assets.LoadNow<Shop::Data::ShopConfig>(key, error);
    if (!config) return;  // the file check has reported it
    auto problem = [&](const std::string& what) { report.problems.push_back("ShopConfig: " + what); };

    std::set<std::string> ids;
    bool hasDefaultCharacter = false;
    for (const auto& category : config->CategoryDatas()) {
        const std::string name = Shop::Data::CategoryName(category.categoryType);
        for (const auto& item : category.allItems) {
            if (!item) continue;
            if (item->itemId.empty()) problem(fmt::format("a {} item has no id", name));
            else if (!ids.insert(item->itemId).second) problem(fmt::format("item id '{}' is used twice", item->itemId));
            if (category.categoryType != CategoryType::Character) continue;
            hasDefaultCharacter = hasDefaultCharacter || item->isDefault;
            const auto& skin = item->SkinData();
            for (const std::string* path : {&skin.skinPath, &skin.previewPath}) {
                const bool isHero = path == &skin.skinPath;
                const char* what = isHero ? "skin path" : "preview path";
                if (path->empty()) {
                    problem(fmt::format("Character item '{}': no {}", item->itemId, what));
                    continue;
                }
                std::string reason;
                auto asset = std::dynamic_pointer_cast<Engine::TemplateAsset>(assets.LoadResource(*path, reason));
                if (!asset) {
                    problem(fmt::format("Character item '{}': {} '{}' is not a template resource{}", item->itemId, what,
                                        *path, reason.empty() ? "" : ": " + reason));
                    continue;
                }
                if (!RootHas(asset->root, "Game.Character.SkinModule.SkinView"))
                    problem(fmt::format("Character item '{}': {} '{}' has no SkinView at its root", item->itemId, what, *path));
                if (isHero && !RootHas(asset->root, "Game.Character.PlayerController"))
                    problem(fmt::format("Character item '{}': skin path '{}' has no PlayerController at its root",
                                        item->itemId, *path));
            }
        }
    }
    if (!hasDefaultCharacter) problem("no Character item is the default");
}

[[maybe_unused]] const bool registered = [] {
    Engine::RegisterAssetContentCheck(&CheckShopSkins);
    return true;
}();

}  // namespace

}  // namespace Game::Character::SkinModule
