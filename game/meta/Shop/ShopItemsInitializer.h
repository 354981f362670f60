#pragma once

#include <memory>

#include "engine/di/Lifecycle.h"

namespace Engine::DI {
class Container;
}

namespace Game::Shop {

namespace Data {
class ShopConfig;
class ShopData;
}  // namespace Data

// Runs once at start-up: loads the shop record and grants the default items
// (each default not owned yet is owned, and equipped when its category has
// nothing equipped), then saves and flushes.
class ShopItemsInitializer final : public Engine::DI::IInitializable {
public:
    explicit ShopItemsInitializer(Engine::DI::Container& container);
    ShopItemsInitializer(std::shared_ptr<Data::ShopConfig> shopConfig, std::shared_ptr<Data::ShopData> shopData);

    void Initialize() override;

private:
    std::shared_ptr<Data::ShopConfig> m_shopConfig;
    std::shared_ptr<Data::ShopData> m_shopData;
};

}  // namespace Game::Shop
