#include "game/meta/Shop/ShopItemsInitializer.h"

#include "engine/di/Container.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace Game::Shop {

ShopItemsInitializer::ShopItemsInitializer(Engine::DI::Container& container)
    : ShopItemsInitializer(container.Resolve<Data::ShopConfig>(), container.Resolve<Data::ShopData>()) {}

ShopItemsInitializer::ShopItemsInitializer(std::shared_ptr<Data::ShopConfig> shopConfig,
                                           std::shared_ptr<Data::ShopData> shopData)
    : m_shopConfig(std::move(shopConfig)), m_shopData(std::move(shopData)) {}

void ShopItemsInitializer::Initialize() {
    // A record that cannot be read stays on its defaults (its text is kept
    // aside by the storage), so the defaults below still give a hero.
    m_shopData->Load();
    for (const auto& category : m_shopConfig->CategoryDatas()) {
        for (const auto& item : category.allItems) {
            // A default already owned is left alone, whatever is equipped.
            if (!item || !item->IsDefault() || m_shopData->IsOpen(item->ID())) continue;
            m_shopData->OpenItem(item->ID());
            if (!m_shopData->HasEquippItem(category.categoryType)) m_shopData->EquipItem(category.categoryType, item->ID());
        }
    }
    m_shopData->Save();
    m_shopData->FlushStore();
}

}  // namespace Game::Shop
