/*
 * Tests how default items are granted at start-up. The first two tests build the container without
 * the installer and run the initializer by hand, so they can watch its log messages and the
 * changes it raises. The last two go through the installer, where the same work happens while the
 * container is built. In both ways the initializer loads the record, owns the default items that
 * are missing, equips one where a category has nothing equipped, and saves the result.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/meta/Shop/ShopInstaller.h"
#include "game/meta/Shop/ShopItemsInitializer.h"
#include "tests/game/meta/ShopFixture.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Game::Shop::Data::CategoryType;
using Game::Shop::Data::EquippedItemsMap;
using TestSupport::MakeCategory;
using TestSupport::ShopFixture;

TEST_F(ShopFixture, TheDefaultItemsAreOwnedAndTheFirstOfEachCategoryEquipped) {
    // The cases follow one rule: a default item that is not owned yet is owned, and it is equipped
    // only if its category has nothing equipped. With classic and robot both default, classic is
    // granted first and equipped, then robot is owned but finds the place taken. An item already
    // owned is passed over entirely, so in the last case classic stays unequipped. New items go to
    // the end of the opened list, hence classic, ninja, jetpack.
    struct Case {
        const char* name;
        std::vector<Game::Shop::Data::CategoryData> categories;
        const char* stored;  // the record before start-up, or null for a first run
        std::vector<std::string> opened;
        EquippedItemsMap equipped;
    } cases[] = {
        {"first run",
         {MakeCategory(CategoryType::Character, {{"classic", true}, {"ninja"}}),
          MakeCategory(CategoryType::Bonus, {{"rocket"}, {"jetpack", true}})},
         nullptr,
         {"classic", "jetpack"},
         {{CategoryType::Character, "classic"}, {CategoryType::Bonus, "jetpack"}}},
        {"two defaults: both owned, the first equipped",
         {MakeCategory(CategoryType::Character, {{"ninja"}, {"classic", true}, {"robot", true}})},
         nullptr,
         {"classic", "robot"},
         {{CategoryType::Character, "classic"}}},
        {"an owned default is left alone, a new one is owned",
         {MakeCategory(CategoryType::Character, {{"classic", true}, {"ninja"}}),
          MakeCategory(CategoryType::Bonus, {{"jetpack", true}})},
         R"({"EquippedItems": {"Character": "ninja"}, "OpenedItems": ["classic", "ninja"]})",
         {"classic", "ninja", "jetpack"},
         {{CategoryType::Character, "ninja"}, {CategoryType::Bonus, "jetpack"}}},
        {"a new default does not replace what is equipped",
         {MakeCategory(CategoryType::Character, {{"classic", true}, {"ninja"}})},
         R"({"EquippedItems": {"Character": "ninja"}, "OpenedItems": ["ninja"]})",
         {"ninja", "classic"},
         {{CategoryType::Character, "ninja"}}},
        {"an empty entry counts as nothing equipped",
         {MakeCategory(CategoryType::Character, {{"classic", true}})},
         R"({"EquippedItems": {"Character": ""}})",
         {"classic"},
         {{CategoryType::Character, "classic"}}},
        {"an owned default is skipped even with nothing equipped",
         {MakeCategory(CategoryType::Character, {{"classic", true}})},
         R"({"OpenedItems": ["classic"]})",
         {"classic"},
         {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own store and container, or records and bindings of the case before
        // would remain. All replacements come before Build, which binds the current store and
        // catalogue.
        store = Engine::Platform::CreateMemorySettingsStore();
        container = std::make_unique<Engine::DI::Container>("App");
        config = std::make_shared<Game::Shop::Data::ShopConfig>();
        config->categoryDatas = c.categories;
        if (c.stored) store->SetString(kShopKey, c.stored);
        Build();
        std::vector<std::string> changes;
        // Added after Build, which creates the record, and before Initialize, which raises the
        // changes to be collected.
        shop->OnSkinChanged.Add([&](CategoryType, const std::string& id) { changes.push_back(id); }).Release();

        LogCapture capture;
        Game::Shop::ShopItemsInitializer(config, shop).Initialize();
        EXPECT_EQ(shop->OpenedItems(), c.opened);
        EXPECT_EQ(shop->EquippedItems(), c.equipped);
        EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
        EXPECT_FALSE(store->HasPendingChanges()) << "saved and flushed";
        const auto json = nlohmann::json::parse(Stored());
        EXPECT_EQ(json["OpenedItems"], nlohmann::json(c.opened));
        for (const auto& [category, id] : c.equipped) {
            EXPECT_EQ(json["EquippedItems"][Game::Shop::Data::CategoryName(category)], id);
            // An id missing from the starting record must have been equipped just now, so a change
            // must have been raised for it. In the third case ninja is in the old text and is not
            // checked, while jetpack is not there and must be heard. The null test comes first
            // because a string cannot be made from a null pointer.
            if (!c.stored || std::string(c.stored).find(id) == std::string::npos) {
                EXPECT_NE(std::find(changes.begin(), changes.end(), id), changes.end()) << "the hero hears " << id;
            }
        }
    }
}

TEST_F(ShopFixture, AnUnreadableRecordIsKeptAsideAndTheDefaultsStillGiveAHero) {
    // The list is given as one text, which makes the record unreadable as a whole.
    const std::string broken = R"({"OpenedItems": "classic, ninja"})";
    store->SetString(kShopKey, broken);
    Build();
    // Started after Build and still expected to catch the error, since the record is read by
    // Initialize on this path.
    LogCapture capture;
    Game::Shop::ShopItemsInitializer(config, shop).Initialize();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(store->GetString(std::string(kShopKey) + ".unreadable"), broken);
    EXPECT_EQ(shop->EquippedItem(CategoryType::Character), "classic");
    EXPECT_EQ(nlohmann::json::parse(Stored())["EquippedItems"]["Character"], "classic");
}

TEST_F(ShopFixture, TheInstallerBindsTheCatalogueAndARecordTheBootLoadsAndGrantsTheDefaultsAtBuild) {
    auto installer = std::make_shared<Game::Shop::ShopInstaller>();
    // Set before Build, because the installer binds this catalogue while the container is being
    // built.
    installer->m_shopConfig = config;
    Build(installer);

    EXPECT_EQ(container->Resolve<Game::Shop::Data::ShopConfig>(), config);
    // Looks for the record by address among all data models, so a second instance bound under the
    // base type would not count.
    bool listed = false;
    for (const auto& model : container->ResolveAll<Movra::Storage::DataModel<>>())
        listed = listed || model.get() == static_cast<Movra::Storage::DataModel<>*>(shop.get());
    EXPECT_TRUE(listed) << "the boot's data loading covers the shop record";
    EXPECT_EQ(shop->EquippedItem(CategoryType::Character), "classic") << "the initializer ran when the container was built";
    // Nothing here calls Load or Initialize, so the stored defaults of both categories come from
    // Build alone.
    EXPECT_EQ(nlohmann::json::parse(Stored())["OpenedItems"], (nlohmann::json{"classic", "jetpack"}));
    EXPECT_TRUE(shop->AllSkinsUnlocked() == false) << "the record knows the catalogue's sequence";
}

TEST_F(ShopFixture, AnInstallerWithoutACatalogueBindsAnEmptyOne) {
    auto installer = std::make_shared<Game::Shop::ShopInstaller>();
    // Has to start before Build, where the installer reports the missing catalogue.
    LogCapture capture;
    Build(installer);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "ShopInstaller '' names no shop config; the shop is empty"))
        << ::testing::PrintToString(capture.Messages(LogLevel::Error));
    // An empty catalogue is bound in place of none, so whoever resolves it gets an object with no
    // items and not a null pointer.
    EXPECT_EQ(container->Resolve<Game::Shop::Data::ShopConfig>()->AllItemsCount(), 0);
    EXPECT_TRUE(shop->EquippedItems().empty());
    // The record is written even when there is no default item to grant.
    EXPECT_FALSE(Stored().empty());
}
