#pragma once

#include <memory>

#include "engine/di/Installer.h"
#include "engine/scene/ConfigAsset.h"

namespace Game::Shop {

namespace Data {
class ShopConfig;
}

// The shop's application-wide bindings, an installer asset the boot's
// installer list names: the catalogue as an instance, the shop record as a
// data model (so the boot's data loading covers it too) and the start-up
// initializer of the default items, created eagerly.
class ShopInstaller final : public Engine::ConfigAsset, public Engine::DI::Installer {
public:
    std::shared_ptr<Data::ShopConfig> m_shopConfig;

    void InstallBindings(Engine::DI::Container& container) override;
};

}  // namespace Game::Shop
