/*
 * Checks how data models move between memory and the settings store as JSON text. A load with no
 * stored text writes the defaults, a load with readable text fills the model, and a load with
 * unreadable text logs one error, leaves the defaults in memory and keeps the text under a side
 * key. The tests cover a single model through Load and all models together through the boot
 * loader. Stored records are set up directly in the store before the load that reads them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/data/DataModelsLoader.h"
#include "tests/framework/data/DataFixture.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Movra::Storage::DataModel;
using TestSupport::DataFixture;
namespace Model = Modules::Core::Modules::Scripts::Model;

namespace {

// Runs a model's load command and returns the result passed to its Completed event. The handler is
// added before Execute() because the event is raised inside that call, and it writes to locals by
// reference, so it must not run after this function has returned.
bool Load(DataModel<>& model) {
    bool result = false, completed = false;
    auto command = model.GetLoader();
    command->Completed.Add([&](Movra::Core::Commands::ICommand&, bool ok) {
        result = ok;
        completed = true;
    });
    command->Execute();
    EXPECT_TRUE(completed) << "a load completes before Execute() returns";
    return result;
}

}  // namespace

// The first load finds no key, so it creates the record and sets JustCreate. The second load finds
// the text the first one wrote, so the flag is false again.
TEST_F(DataFixture, FirstRunStoresTheDefaultsAndReadsThemBack) {
    EXPECT_FALSE(store->HasKey(kUserKey));
    ASSERT_TRUE(Load(*user));
    EXPECT_TRUE(user->JustCreate());
    // Read before CoinsCount() and any further save, so this is exactly the text the first load
    // wrote.
    const std::string stored = store->GetString(kUserKey);
    auto json = nlohmann::json::parse(stored);
    EXPECT_EQ(json["CurrentLevelNumber"], 1);
    EXPECT_EQ(json["CurrentLevelIndex"]["Value"], 0);
    EXPECT_EQ(json["AttemptsLevel"], -1);
    EXPECT_TRUE(json["SoundEnabled"].get<bool>());
    EXPECT_TRUE(json["VibrationEnabled"].get<bool>());
    EXPECT_TRUE(json["Items"].empty());  // the coins item reaches the store with the next save
    EXPECT_FALSE(json.contains("Id"));    // null members are left out
    EXPECT_NE(stored.find("\n  \"CurrentTimeBonus\": {"), std::string::npos) << stored;  // indented, private member

    EXPECT_EQ(user->CoinsCount(), 0.0);
    ASSERT_TRUE(Load(*user));
    EXPECT_FALSE(user->JustCreate());
}

// A key that exists with an empty value takes the same path as a missing key: defaults are created
// and written over it.
TEST_F(DataFixture, AnEmptyStringCountsAsAbsent) {
    store->SetString(kUserKey, "");
    ASSERT_TRUE(Load(*user));
    EXPECT_TRUE(user->JustCreate());
    EXPECT_FALSE(store->GetString(kUserKey).empty());
}

TEST_F(DataFixture, RoundTripKeepsEveryRecordShape) {
    ASSERT_TRUE(Load(*user));
    auto& data = user->Data();
    data.CurrentLevelNumber = 7;
    data.CurrentLevelIndex.SetValue(6);
    data.AttemptsLevel = 6;
    data.AttemptsCount = 3;
    data.Id = "player-1";
    data.SoundEnabled = false;
    // The first argument is a total percentage: 150 is kept as 50 added percent, which the copy's
    // AddPercentes shows below. The bonus must still be running when the second profile loads.
    data.SetBonusTime(150.0f, 3600.0);
    user->SetCoinsCount(1234.5);
    // With both flags true the skin ends up equipped as well as owned; the crystals, added with
    // both false, are only owned.
    user->AddItem(std::make_shared<TestSupport::SkinItem>("skin_red"), true, true);
    user->AddItem(std::make_shared<Model::Item::Currency::CrystalsCurrency>(), false, false);
    user->Save();

    const std::string text = store->GetString(kUserKey);
    EXPECT_NE(text.find("\"$type\": \"Modules.Core.Modules.Scripts.Model.Item.Currency.CoinsCurrency, Movra.Core.Modules\""),
              std::string::npos)
        << text;
    auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["CurrentLevelIndex"], (nlohmann::json{{"HasValue", true}, {"Value", 6}}));
    EXPECT_EQ(json["Items"][0].begin().key(), "$type");  // the type tag comes first

    // A second profile reads it all back.
    auto other = std::make_shared<Model::User::User>();
    // This user is made by hand, not resolved, so it needs its dependencies injected. It uses the
    // same store and key as the first one, which is how it finds the saved record.
    container.Inject(*other);
    ASSERT_TRUE(Load(*other));
    auto& copy = other->Data();
    EXPECT_EQ(copy.CurrentLevelNumber, 7);
    EXPECT_EQ(copy.CurrentLevelIndex.Value(), 6);
    EXPECT_EQ(copy.AttemptsCount, 3);
    EXPECT_EQ(copy.Id, "player-1");
    EXPECT_FALSE(copy.SoundEnabled);
    EXPECT_TRUE(copy.IsBonusTimeActive().Value());
    EXPECT_FLOAT_EQ(copy.CurrentTimeBonus().AddPercentes, 50.0f);
    EXPECT_EQ(other->CoinsCount(), 1234.5);
    EXPECT_EQ(other->CoinsCountReactive().Value(), 1234.5);
    // The coins item, the skin and the crystals. The coins item comes first, which the check on
    // Items()[0] below relies on.
    ASSERT_EQ(copy.Items().size(), 3u);
    EXPECT_NE(other->GetItem<TestSupport::SkinItem>(), nullptr);
    EXPECT_NE(other->GetItem<Model::Item::Currency::CrystalsCurrency>(), nullptr);
    ASSERT_EQ(copy.EquippedItems().size(), 1u);
    EXPECT_EQ(copy.EquippedItems()[0]->Id(), "skin_red");
    EXPECT_EQ(copy.Items()[0]->ReactiveValue().Value(), 1234.5);
    // Saving the copy writes the same text.
    other->Save();
    // Comparing whole texts also catches changes in member order, number format or indentation,
    // which a comparison of parsed values would miss.
    EXPECT_EQ(store->GetString(kUserKey), text);
}

// Each record either loads without an error or fails with exactly one. A failed load must not
// leave the model half filled, so CurrentLevelNumber is still 1 afterwards, even for the malformed
// text that names 3 before it breaks off.
TEST_F(DataFixture, HandWrittenRecordsDecodeOrFailCleanly) {
    struct Case {
        const char* name;
        const char* record;
        bool loads;
        const char* errorPart;  // part of the logged message when it fails
    };
    const Case cases[] = {
        {"missing members keep defaults", R"({"AttemptsCount": 4})", true, ""},
        {"unknown members are ignored", R"({"NoSuchMember": [1, 2], "CurrentLevelNumber": 5})", true, ""},
        {"read-only plain values are not read", R"({"FailsCount": 9})", true, ""},
        {"unknown $type", R"({"Items": [{"$type": "Nope.Missing, Nowhere", "Value": 1}]})", false,
         "Could not load type 'Nope.Missing, Nowhere'"},
        {"interface without $type", R"({"Items": [{"Value": 1}]})", false, "no \"$type\""},
        {"wrong kind", R"({"CurrentLevelNumber": "seven"})", false, "expected an integer"},
        {"fraction for an integer", R"({"AttemptsCount": 1.5})", false, "expected an integer"},
        {"malformed text", R"({"CurrentLevelNumber": 3,)", false, "parse error"},
        {"not an object", R"([1, 2, 3])", false, "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each record, so values read from an earlier one cannot hide a member
        // that was not set.
        auto model = std::make_shared<Model::User::User>();
        container.Inject(*model);
        store->SetString(kUserKey, c.record);
        // Made inside the loop, so the count covers the messages of this load only.
        LogCapture log;
        const bool loaded = Load(*model);
        EXPECT_EQ(loaded, c.loads);
        // The flag means that no text was stored, not that defaults are in use, so it stays false
        // after a failed load too.
        EXPECT_FALSE(model->JustCreate());
        if (c.loads) {
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        } else {
            auto errors = log.Messages(LogLevel::Error);
            // ASSERT stops here if the list is empty, because errors[0] is read next.
            ASSERT_EQ(errors.size(), 1u);
            const std::string prefix = std::string("Error on load Modules.Core.Modules.Scripts.Model.User.User by key '") +
                                       kUserKey + "': ";
            // A reverse search from position 0 can match only at the very start, so this tests for
            // a prefix.
            EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find(c.errorPart), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("\r\n"), std::string::npos);
            // The defaults stay in memory and the stored text stays as it was.
            EXPECT_EQ(model->Data().CurrentLevelNumber, 1);
            EXPECT_EQ(store->GetString(kUserKey), c.record);
        }
    }
    // The table only shows that such records load; this one checks the values. AttemptsCount is
    // taken, FailsCount stays 0 although the text says 9, the unknown member is skipped and the
    // members not named keep their defaults.
    auto model = std::make_shared<Model::User::User>();
    container.Inject(*model);
    store->SetString(kUserKey, R"({"AttemptsCount": 4, "FailsCount": 9, "Extra": true})");
    ASSERT_TRUE(Load(*model));
    EXPECT_EQ(model->Data().AttemptsCount, 4);
    EXPECT_EQ(model->Data().FailsCount(), 0);
    EXPECT_EQ(model->Data().CurrentLevelNumber, 1);
    EXPECT_TRUE(model->Data().VibrationEnabled);
}

// Keys must differ, or two models would overwrite each other's record. The order of the list is
// checked too, as it is the order in which the container hands out the models.
TEST_F(DataFixture, EveryModelHasItsOwnKeyAndBootLoadsThemInOrder) {
    auto models = container.ResolveAll<DataModel<>>();
    std::vector<std::string> keys;
    for (const auto& m : models) keys.push_back(Movra::Storage::GetDefaultSaveKey(*m));
    EXPECT_EQ(keys, (std::vector<std::string>{kUserKey, "Modules.Core.Modules.Scripts.Model.GameData.GameDataModel",
                                              "PlayerData.AdditionalUserData"}));

    // The boot runs these steps inside the modules' loader; the class is not bound.
    EXPECT_FALSE(container.HasBinding<Movra::Core::Commands::IAppSubLoader>());
    // Made and injected by hand because the container has no binding to resolve it from.
    auto loader = std::make_shared<Movra::Storage::DataModelsLoader>();
    loader->Inject(container);
    bool ok = false;
    auto command = loader->GetLoader();
    command->Completed.Add([&](Movra::Core::Commands::ICommand&, bool result) { ok = result; });
    command->Execute();
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(loader->LoadingProgress().Value(), 1.0f);
    // This model has no members to store, so its first record is an empty object, while the next
    // one writes its defaults.
    EXPECT_EQ(store->GetString("Modules.Core.Modules.Scripts.Model.GameData.GameDataModel"), "{}");
    EXPECT_EQ(nlohmann::json::parse(store->GetString("PlayerData.AdditionalUserData"))["UserWinCount"], 0);
}

TEST_F(DataFixture, HostileStoredTextFailsWithAShortMessageAndIsKeptAside) {
    // The brackets balance, so the text is valid JSON and can only fail on its depth.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    const std::string deepObject = [] {
        std::string text;
        // Each turn opens one more object inside the last; the closing braces appended afterwards
        // match them one for one.
        for (int i = 0; i < 47500; ++i) text += "{\"a\":";
        text += "1";
        text += std::string(47500, '}');
        return text;
    }();
    // 10 << 20 is 10,485,760 characters and 1 << 20 is 1,048,576, far more than the error message
    // may repeat.
    const std::string hugeString = "{\"CurrentLevelNumber\": \"" + std::string(10 << 20, 'x') + "\"}";
    const std::string unterminated = "{\"Id\": \"" + std::string(1 << 20, 'y');
    const std::string hugeType = "{\"Items\": [{\"$type\": \"" + std::string(1 << 20, 'T') + "\"}]}";
    // The record is held by reference to avoid copying megabytes of text, so the strings above
    // must outlive the table.
    struct Case {
        const char* name;
        const std::string& record;
        const char* errorPart;
    };
    const Case cases[] = {
        {"deeply nested lists", deep, "nests deeper than"},
        {"a user record nested 47,500 levels", deepObject, "nests deeper than"},
        {"a 10 MB string of the wrong kind", hugeString, "expected an integer"},
        {"an unterminated 1 MB string", unterminated, "parse error"},
        {"a 1 MB type name", hugeType, "Could not load type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the copy kept for the previous case; otherwise the next one would be stored
        // under a numbered key and the checks on the plain ".unreadable" key would fail.
        store->DeleteAll();
        auto model = std::make_shared<Model::User::User>();
        container.Inject(*model);
        store->SetString(kUserKey, c.record);
        LogCapture log;
        EXPECT_FALSE(Load(*model));
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Cut to 2000 characters so that a failing check does not print megabytes.
        EXPECT_NE(errors[0].find(c.errorPart), std::string::npos) << errors[0].substr(0, 2000);
        EXPECT_LT(errors[0].size(), 1500u) << "the message quotes only an excerpt";
        EXPECT_NE(errors[0].find("kept under '" + std::string(kUserKey) + ".unreadable'"), std::string::npos)
            << errors[0];
        EXPECT_EQ(model->Data().CurrentLevelNumber, 1);
        // Saving the defaults replaces the record, never the copy.
        model->Save();
        EXPECT_EQ(store->GetString(std::string(kUserKey) + ".unreadable"), c.record);
        EXPECT_NE(store->GetString(kUserKey), c.record);
    }
}

// The first side key is already taken by other text, so the new copy moves on to the same name
// with ".2". The log has to name the key that was really used.
TEST_F(DataFixture, AnUnreadableRecordNeverOverwritesAnEarlierCopy) {
    const std::string side = std::string(kUserKey) + ".unreadable";
    store->SetString(side, "first loss");
    store->SetString(kUserKey, "second loss");
    LogCapture log;
    EXPECT_FALSE(Load(*user));
    EXPECT_EQ(store->GetString(side), "first loss");
    EXPECT_EQ(store->GetString(side + ".2"), "second loss");
    auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("kept under '" + side + ".2'"), std::string::npos) << errors[0];
    // The same text failing again on the next start is not copied twice.
    EXPECT_FALSE(Load(*user));
    // The failed load left "second loss" under the main key, so the second attempt meets text that
    // ".2" already holds and makes no third copy.
    EXPECT_FALSE(store->HasKey(side + ".3"));
}

// Loading this user alone would report failure, but the boot command reports success and goes on
// to the remaining models. The user is the first in the load order, so the win count of 7 shows
// that later models were reached.
TEST_F(DataFixture, BootLoadsEveryOtherModelWhenOneRecordIsUnreadable) {
    // Opening braces alone are not a readable record, however many there are.
    const std::string bad = std::string(20000, '{');
    store->SetString(kUserKey, bad);
    store->SetString("PlayerData.AdditionalUserData", R"({"UserWinCount": 7})");
    store->SetString("Modules.Core.Modules.Scripts.Model.GameData.GameDataModel", "{}");

    // The boot runs these steps inside the modules' loader; the class is not bound.
    auto loader = std::make_shared<Movra::Storage::DataModelsLoader>();
    loader->Inject(container);
    bool completed = false, ok = false;
    LogCapture log;
    auto command = loader->GetLoader();
    command->Completed.Add([&](Movra::Core::Commands::ICommand&, bool result) {
        completed = true;
        ok = result;
    });
    command->Execute();
    ASSERT_TRUE(completed);
    EXPECT_TRUE(ok) << "one unreadable record does not fail the boot";
    EXPECT_FLOAT_EQ(loader->LoadingProgress().Value(), 1.0f);
    // Only the user's record is bad; the other two must load without an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(container.Resolve<PlayerData::AdditionalUserData>()->Data().UserWinCount, 7);

    // The profile runs on its defaults and its text survives the next save.
    EXPECT_EQ(user->Data().CurrentLevelNumber, 1);
    user->SetCoinsCount(12.5);
    EXPECT_EQ(user->CoinsCountReactive().Value(), 12.5) << "the mirror follows the coins made after a failed load";
    user->Save();
    EXPECT_EQ(store->GetString(std::string(kUserKey) + ".unreadable"), bad);
    // The save has replaced the bad text with a readable record, whose single item is the coins
    // item made after the failed load.
    EXPECT_EQ(nlohmann::json::parse(store->GetString(kUserKey))["Items"].size(), 1u);
}
