/*
 * Shared setup for the shop tests: helpers that build catalogues in memory, and a fixture that
 * joins a catalogue, an in-memory store and the shop record in one container. A test may replace
 * the store, the container or the catalogue, or write a stored record, and then calls Build once
 * for that container. Only after that is the record available.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/platform/SettingsStore.h"
#include "framework/data/DataInstaller.h"
#include "framework/data/DataModel.h"
#include "game/meta/Shop/ShopConfig.h"
#include "game/meta/Shop/ShopData.h"

namespace TestSupport {

namespace ShopModel = Game::Shop::Data;

// An entry with just an id, such as {"ninja"}, is not a default item.
struct ItemEntry {
    std::string id;
    bool isDefault = false;
};

// The skin path follows from the id, as ninja gives skins/ninja. The preview path is left unset.
inline std::shared_ptr<ShopModel::ShopItemConfig> MakeItem(const ItemEntry& entry) {
    auto item = std::make_shared<ShopModel::ShopItemConfig>();
    item->itemId = entry.id;
    item->isDefault = entry.isDefault;
    item->skinData.skinPath = "skins/" + entry.id;
    return item;
}

// Keeps the order of the list, which matters where the first default item of a category is the one
// equipped.
inline ShopModel::CategoryData MakeCategory(ShopModel::CategoryType type, std::initializer_list<ItemEntry> items) {
    ShopModel::CategoryData category;
    category.categoryType = type;
    for (const auto& entry : items) category.allItems.push_back(MakeItem(entry));
    return category;
}

// A catalogue: characters classic (default), ninja, robot; bonus jetpack
// (default), rocket; the sequence ninja 2, robot 3.
inline std::shared_ptr<ShopModel::ShopConfig> SmallCatalogue() {
    using ShopModel::CategoryType;
    auto config = std::make_shared<ShopModel::ShopConfig>();
    config->categoryDatas.push_back(
        MakeCategory(CategoryType::Character, {{"classic", true}, {"ninja", false}, {"robot", false}}));
    config->categoryDatas.push_back(MakeCategory(CategoryType::Bonus, {{"jetpack", true}, {"rocket", false}}));
    config->rewardSequence = {{CategoryType::Character, "ninja", 2}, {CategoryType::Character, "robot", 3}};
    return config;
}

// The application container with the data bindings over an in-memory store,
// a catalogue and the shop record (not built until Build()).
struct ShopFixture : ::testing::Test {
    // The key the record is stored under; tests also use it to put in a record of their own.
    static constexpr const char* kShopKey = "Game.Shop.Data.ShopData";

    // Declared before the container, which is built with a pointer to it. Members are destroyed in
    // reverse order, so the loop outlives the container.
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    std::shared_ptr<Engine::Platform::SettingsStore> store = Engine::Platform::CreateMemorySettingsStore();
    std::unique_ptr<Engine::DI::Container> container = std::make_unique<Engine::DI::Container>("App");
    std::shared_ptr<ShopModel::ShopConfig> config = SmallCatalogue();
    std::shared_ptr<ShopModel::ShopData> shop;

    // Binds the catalogue and the record directly, or through `shopInstaller`.
    void Build(std::shared_ptr<Engine::DI::Installer> shopInstaller = nullptr) {
        container->Installers().push_back(std::make_shared<Movra::Storage::DataInstaller>(store));
        if (shopInstaller) {
            container->Installers().push_back(std::move(shopInstaller));
        } else {
            // This path binds no initializer, so the record is not loaded yet and the test calls
            // Load or runs the initializer itself.
            container->Bind<ShopModel::ShopConfig>().FromInstance(config);
            Movra::Storage::DataModel<>::BindData<ShopModel::ShopData>(*container);
        }
        container->Build(&loop);
        shop = container->Resolve<ShopModel::ShopData>();
    }

    // The text in the store, not the state of the object: changes that were not saved do not show
    // here.
    std::string Stored() const { return store->GetString(kShopKey); }
};

}  // namespace TestSupport
