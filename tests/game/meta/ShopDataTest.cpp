/*
 * Tests the shop record on its own, over an in-memory store and the small catalogue of the
 * fixture. Each test builds the container, loads the record, calls its methods and compares two
 * things: what the object answers and what text the store holds. The two differ on purpose,
 * because opening an item or moving the progress changes only the object, while equipping an item
 * or setting the new-item flag also writes the record. Other tests put text into the store before
 * loading, to check how foreign or broken records are read.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tests/game/meta/ShopFixture.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Game::Shop::Data::CategoryType;
using TestSupport::ShopFixture;

namespace {

// The defaulted comparison lets a whole list of changes be compared at once, order included.
struct SkinChange {
    CategoryType category;
    std::string id;
    bool operator==(const SkinChange&) const = default;
};


}  // namespace

TEST_F(ShopFixture, AFreshRecordIsStoredWithTheDefaults) {
    Build();
    shop->Load();
    EXPECT_TRUE(shop->JustCreate());
    // Compared as exact text, so the order of the fields, the two-space indent and the category
    // written as a number are all part of the stored form. A progress value of -1 goes with an
    // empty item: nothing is in progress.
    EXPECT_EQ(Stored(),
              "{\n"
              "  \"EquippedItems\": {},\n"
              "  \"OpenedItems\": [],\n"
              "  \"CurrentProgressCategory\": 0,\n"
              "  \"CurrentProgressItem\": \"\",\n"
              "  \"CurrentProgressValue\": -1,\n"
              "  \"HasNewItems\": false\n"
              "}");
    EXPECT_TRUE(shop->EquippedItems().empty());
    EXPECT_TRUE(shop->OpenedItems().empty());
    EXPECT_EQ(shop->CurrentProgressCategory(), CategoryType::Character);
    EXPECT_EQ(shop->CurrentProgressItem(), "");
    EXPECT_EQ(shop->CurrentProgressValue(), -1);
    EXPECT_FALSE(shop->HasNewItems());
}

TEST_F(ShopFixture, EquippedItemsAreStoredByCategoryNameAndReadBack) {
    Build();
    shop->Load();
    shop->OpenItem("classic");
    shop->OpenItem("jetpack");
    shop->EquipItem(CategoryType::Character, "classic");
    shop->EquipItem(CategoryType::Bonus, "jetpack");
    shop->SetProgressItem(CategoryType::Character, "ninja");
    shop->UpdateProgressItem(2);
    // Has to come last: the progress setters do not save, so it is this call that brings ninja and
    // its value 2 into the store.
    shop->SetHasNewItem(true);

    const auto json = nlohmann::ordered_json::parse(Stored());
    EXPECT_EQ(json["EquippedItems"], (nlohmann::ordered_json{{"Character", "classic"}, {"Bonus", "jetpack"}}));
    EXPECT_EQ(json["OpenedItems"], (nlohmann::json{"classic", "jetpack"}));
    EXPECT_EQ(json["CurrentProgressItem"], "ninja");
    EXPECT_EQ(json["CurrentProgressValue"], 2);

    // A second record, separate from the container's own, gets its dependencies injected and loads
    // from the same store. What it answers can therefore come only from the stored text.
    auto other = std::make_shared<Game::Shop::Data::ShopData>();
    container->Inject(*other);
    other->Load();
    EXPECT_EQ(other->EquippedItems(), shop->EquippedItems());
    EXPECT_EQ(other->OpenedItems(), shop->OpenedItems());
    EXPECT_EQ(other->CurrentProgressItem(), "ninja");
    EXPECT_EQ(other->CurrentProgressValue(), 2);
    EXPECT_TRUE(other->HasNewItems());
}

TEST_F(ShopFixture, StoredEquippedItemsAreReadByNameOrNumberAndUnknownKeysAreSkipped) {
    Build();
    // Set before Load, which is what reads it. The key 1 is the number of Bonus, so rocket lands
    // there; Hat is neither a name nor a number of a category and costs a warning, not the record.
    store->SetString(kShopKey, R"({"EquippedItems": {"Character": "ninja", "Hat": "cap", "1": "rocket"},
                                   "OpenedItems": ["classic", "ninja"]})");
    LogCapture capture;
    shop->Load();
    EXPECT_EQ(shop->EquippedItem(CategoryType::Character), "ninja");
    EXPECT_EQ(shop->EquippedItem(CategoryType::Bonus), "rocket");
    EXPECT_EQ(shop->EquippedItems().size(), 2u);
    EXPECT_EQ(shop->OpenedItems(), (std::vector<std::string>{"classic", "ninja"}));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Shop record: unknown category 'Hat' at $.EquippedItems is skipped"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
}

TEST_F(ShopFixture, AnEquippedItemThatIsNotTextMakesTheRecordUnreadableAndKeepsItsText) {
    Build();
    // One bad value rejects the whole record: ninja in the valid list is not taken over either.
    // The original text is kept under the key with .unreadable added, so it is not lost when
    // defaults are saved.
    const std::string broken = R"({"EquippedItems": {"Character": 7}, "OpenedItems": ["ninja"]})";
    store->SetString(kShopKey, broken);
    LogCapture capture;
    shop->Load();
    EXPECT_TRUE(shop->OpenedItems().empty()) << "the defaults stay";
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(store->GetString(std::string(kShopKey) + ".unreadable"), broken);
}

TEST_F(ShopFixture, OpeningAnItemOwnsItOnceAndFlushesWithoutSaving) {
    Build();
    shop->Load();
    const std::string before = Stored();
    shop->OpenItem("ninja");
    // The second call must not add a duplicate; the list still holds one ninja.
    shop->OpenItem("ninja");
    EXPECT_EQ(shop->OpenedItems(), (std::vector<std::string>{"ninja"}));
    EXPECT_TRUE(shop->IsOpen("ninja"));
    EXPECT_FALSE(shop->IsOpen("Ninja"));
    // Flushing writes out what the store already has, and the record was never put there, so the
    // stored text is still the one from Load.
    EXPECT_EQ(Stored(), before) << "the caller saves";
    EXPECT_FALSE(store->HasPendingChanges()) << "the store was flushed";
}

TEST_F(ShopFixture, EquipsSaveAndRaiseTheChangeForEitherCategory) {
    Build();
    shop->Load();
    std::vector<SkinChange> changes;
    // The listener stays attached after Release, as the three changes recorded below show. It runs
    // inside EquipItem, so it also proves the order: save first, then raise.
    shop->OnSkinChanged.Add([&](CategoryType category, const std::string& id) {
        // Listeners see the record already saved.
        EXPECT_EQ(nlohmann::json::parse(Stored())["EquippedItems"][Game::Shop::Data::CategoryName(category)], id);
        changes.push_back({category, id});
    }).Release();
    shop->EquipItem(CategoryType::Bonus, "rocket");
    shop->EquipItem(CategoryType::Character, "ninja");
    shop->EquipItem(CategoryType::Character, "robot");
    EXPECT_EQ(changes, (std::vector<SkinChange>{{CategoryType::Bonus, "rocket"},
                                                {CategoryType::Character, "ninja"},
                                                {CategoryType::Character, "robot"}}));
    EXPECT_EQ(shop->EquippedItem(CategoryType::Character), "robot");
    EXPECT_TRUE(shop->OpenedItems().empty()) << "equipping does not own";
}

TEST_F(ShopFixture, TryUnlockAndEquipRefusesAnEmptyIdAndMarksNewItemsOnlyWhenAsked) {
    Build();
    shop->Load();
    int changes = 0;
    shop->OnSkinChanged.Add([&](CategoryType, const std::string&) { ++changes; }).Release();
    const std::string fresh = Stored();

    // The empty id is refused before anything happens: no write and no change raised, even though
    // the new-item mark was asked for.
    EXPECT_FALSE(shop->TryUnlockAndEquip(CategoryType::Character, "", true));
    EXPECT_EQ(Stored(), fresh);
    EXPECT_EQ(changes, 0);

    EXPECT_TRUE(shop->TryUnlockAndEquip(CategoryType::Character, "ninja", false));
    EXPECT_FALSE(shop->HasNewItems());
    EXPECT_TRUE(shop->TryUnlockAndEquip(CategoryType::Character, "robot", true));
    EXPECT_TRUE(shop->HasNewItems());
    // One change for each successful call; the refused one adds none.
    EXPECT_EQ(changes, 2);
    const auto json = nlohmann::json::parse(Stored());
    EXPECT_EQ(json["OpenedItems"], (nlohmann::json{"ninja", "robot"}));
    EXPECT_EQ(json["EquippedItems"]["Character"], "robot");
    EXPECT_TRUE(json["HasNewItems"].get<bool>());
}

TEST_F(ShopFixture, HasEquippItemNeedsANonEmptyEntry) {
    Build();
    shop->Load();
    EXPECT_FALSE(shop->HasEquippItem(CategoryType::Character));
    // An empty id can be stored as an entry, but it counts the same as no entry.
    shop->EquipItem(CategoryType::Character, "");
    EXPECT_FALSE(shop->HasEquippItem(CategoryType::Character));
    shop->EquipItem(CategoryType::Character, "classic");
    EXPECT_TRUE(shop->HasEquippItem(CategoryType::Character));
    EXPECT_FALSE(shop->HasEquippItem(CategoryType::Bonus));
}

TEST_F(ShopFixture, AllSkinsUnlockedCountsOnlyTheRewardSequence) {
    Build();
    shop->Load();
    EXPECT_FALSE(shop->AllSkinsUnlocked());
    // The sequence is ninja and robot, so the answer turns true with the second of them and not
    // before.
    shop->OpenItem("ninja");
    EXPECT_FALSE(shop->AllSkinsUnlocked());
    shop->OpenItem("robot");
    EXPECT_TRUE(shop->AllSkinsUnlocked()) << "classic, jetpack and rocket are still locked, but not in the sequence";
}

TEST_F(ShopFixture, ProgressSettersChangeTheRecordWithoutSaving) {
    Build();
    shop->Load();
    const std::string fresh = Stored();
    // Choosing an item starts its progress at 0, not at the -1 of an empty record.
    shop->SetProgressItem(CategoryType::Bonus, "rocket");
    EXPECT_EQ(shop->CurrentProgressValue(), 0);
    shop->UpdateProgressItem(3);
    EXPECT_EQ(shop->CurrentProgressValue(), 3);
    // Updates add to the value: 0 + 3 gave 3, and 3 + INT32_MAX would overflow, so it stops at
    // INT32_MAX.
    shop->UpdateProgressItem(INT32_MAX);
    EXPECT_EQ(shop->CurrentProgressValue(), INT32_MAX) << "saturates";
    shop->ResetCurrentProgress();
    EXPECT_EQ(shop->CurrentProgressItem(), "");
    EXPECT_EQ(shop->CurrentProgressValue(), -1);
    EXPECT_EQ(shop->CurrentProgressCategory(), CategoryType::Bonus) << "the category stays";
    EXPECT_EQ(Stored(), fresh);
}
