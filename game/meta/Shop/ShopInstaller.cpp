/*
 * Binds the shop's catalogue, its stored record and the initializer of its items into the
 * container. The catalogue is bound even when none is authored, so ShopData and others that
 * resolve it get an object.
 */
#include "game/meta/Shop/ShopInstaller.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "framework/data/DataModel.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"
#include "game/meta/Shop/ShopItemsInitializer.h"

namespace Game::Shop {

RAGFLIP_CONFIG(ShopInstaller, "Game.Shop.ShopInstaller").Field("m_shopConfig", &ShopInstaller::m_shopConfig);

void ShopInstaller::InstallBindings(Engine::DI::Container& container) {
    auto config = m_shopConfig;
    if (!config) {
        // Everything that asks for the catalogue still gets one: an empty one.
        Engine::Log::Error("ShopInstaller '{}' names no shop config; the shop is empty", DisplayName());
        // Only the local pointer is replaced; the asset's own field stays unset. This catalogue
        // has no categories, so GetItems logs an error and answers an empty list.
        config = std::make_shared<Data::ShopConfig>();
    }
    container.Bind<Data::ShopConfig>().FromInstance(config);
    Movra::Storage::DataModel<>::BindData<Data::ShopData>(container);
    container.BindInterfacesAndSelfTo<ShopItemsInitializer>().AsSingle().NonLazy();
}

}  // namespace Game::Shop
