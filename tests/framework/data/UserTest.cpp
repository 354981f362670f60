/*
 * Exercises the rules of the user model: how items merge and shrink, how equipping replaces items
 * and raises events, how attempts are counted, and how the coin mirror and the bonus timer behave
 * across loads. Most tests start from a user that has already loaded its defaults. The bonus timer
 * test uses the plain fixture and writes a record before each load, because the outcome depends on
 * the stored end time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "tests/framework/data/DataFixture.h"

using TestSupport::DataFixture;
using TestSupport::HatItem;
using TestSupport::SkinItem;
namespace Model = Modules::Core::Modules::Scripts::Model;
using Coins = Model::Item::Currency::CoinsCurrency;

namespace {

// The base SetUp has to run first, since it is what creates the user that is loaded here.
struct FixtureWithLoadedUser : DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        user->Load();
    }
};

std::shared_ptr<Coins> CoinsOf(double value) {
    auto coins = std::make_shared<Coins>();
    coins->SetValue(value);
    return coins;
}

}  // namespace

// The amount is followed through the test: 5 + 10 = 15, then + 2 from the item of another class =
// 17, then - 20 = -3. Items with a known id are merged into the owned one, so the list keeps a
// single entry.
TEST_F(FixtureWithLoadedUser, AddingMatchesByIdAloneAndDecreasingByClassAndId) {
    user->SetCoinsCount(5);
    user->AddItem(CoinsOf(10), true, true);
    EXPECT_EQ(user->CoinsCount(), 15);
    EXPECT_EQ(user->GetItems<Coins>().size(), 1u);

    // Another class with the id "Coins" still adds to the coins item.
    auto impostor = std::make_shared<SkinItem>("Coins");
    impostor->SetValue(2);
    user->AddItem(impostor, false, false);
    EXPECT_EQ(user->CoinsCount(), 17);
    EXPECT_EQ(user->Data().Items().size(), 1u);

    // Decreasing needs the exact class as well.
    user->DecreaseItem(impostor);
    // The impostor has the right id but the wrong class, so nothing is taken away.
    EXPECT_EQ(user->CoinsCount(), 17);
    user->DecreaseItem(CoinsOf(20));
    EXPECT_EQ(user->CoinsCount(), -3);  // no lower bound
    EXPECT_EQ(user->CoinsCountReactive().Value(), -3);
}

TEST_F(FixtureWithLoadedUser, EquippingReplacesTheSameTypeAndRaisesEventsInOrder) {
    auto red = std::make_shared<SkinItem>("red");
    auto blue = std::make_shared<SkinItem>("blue");
    auto hat = std::make_shared<HatItem>("hat");
    user->AddItem(red, false, false);
    user->AddItem(blue, false, false);
    user->AddItem(hat, false, false);

    std::vector<std::string> events;
    // Release() is called on what Add returns, so the handlers stay subscribed after that
    // temporary is gone and can still record events later in the test.
    user->EventItemEquiped.Add([&](Model::User::ItemPtr item) { events.push_back("equipped " + item->Id()); }).Release();
    user->EventItemUnequiped.Add([&](Model::User::ItemPtr item) { events.push_back("unequipped " + (item ? item->Id() : "null")); }).Release();
    user->EventEquipedItemChanged.Add([&](Model::User::ItemPtr before, Model::User::ItemPtr now) {
        events.push_back("changed " + before->Id() + " -> " + now->Id());
    }).Release();

    user->EquipItem("red", true);
    user->EquipItem("hat", true);  // another class: nothing to replace
    // Red is of the same class, so it is taken off before blue goes on, and the change event with
    // both items comes last. The hat is left alone, and equipping into a free place raises no
    // change event.
    user->EquipItem("blue", true);
    EXPECT_EQ(events, (std::vector<std::string>{"equipped red", "equipped hat", "unequipped red", "equipped blue",
                                                "changed red -> blue"}));
    EXPECT_FALSE(user->IsEquippedItem(red));
    EXPECT_TRUE(user->IsEquippedItem(blue));
    EXPECT_EQ(user->GetEquippedItem(typeid(HatItem)), hat);

    events.clear();
    user->EquipItem(red, false);  // both stay
    user->EquipItem(red, false);  // no duplicate check
    // The hat, blue and red twice: with false as the second argument nothing is taken off first.
    EXPECT_EQ(user->Data().EquippedItems().size(), 4u);
    // A blank id and an unknown id are ignored without an event.
    user->EquipItem("   ", true);
    user->EquipItem("no-such-item", true);
    user->UnequipItem("never-equipped");  // still raised, with the owned item or null
    EXPECT_EQ(events, (std::vector<std::string>{"equipped red", "equipped red", "unequipped null"}));
}

// The count belongs to the level stored in AttemptsLevel. That starts at -1, so the first call
// moves it to level 0 and two calls give 2; after the index changes to 1 the count starts again
// and the next call gives 1.
TEST_F(FixtureWithLoadedUser, AttemptsCountPerLevelAndSave) {
    user->IncAttemptsCount();
    user->IncAttemptsCount();
    EXPECT_EQ(user->Data().AttemptsCount, 2);
    EXPECT_EQ(user->Data().AttemptsLevel, 0);
    user->Data().CurrentLevelIndex.SetValue(1);
    user->IncAttemptsCount();
    EXPECT_EQ(user->Data().AttemptsCount, 1);
    EXPECT_EQ(user->Data().AttemptsLevel, 1);
    auto stored = nlohmann::json::parse(store->GetString(kUserKey));  // saved, not flushed
    EXPECT_EQ(stored["AttemptsCount"], 1);
    EXPECT_EQ(stored["AttemptsLevel"], 1);
}

// A subscriber keeps its link to one mirror object, so a load must update that object and not
// replace it. The first value seen, 0.0, arrives on subscribing and 40.0 comes from the load.
TEST_F(FixtureWithLoadedUser, CoinMirrorKeepsItsIdentityAcrossLoads) {
    const auto* mirror = &user->CoinsCountReactive();
    std::vector<double> seen;
    auto subscription = user->CoinsCountReactive().Subscribe([&](const double& v) { seen.push_back(v); });
    store->SetString(kUserKey, R"({"Items": [{"$type": "Modules.Core.Modules.Scripts.Model.Item.Currency.CoinsCurrency, Movra.Core.Modules",
        "IsEquipable": false, "Id": "Coins", "ReactiveValue": {"HasValue": true, "Value": 40.0}, "Value": 40.0}]})");
    user->Load();
    EXPECT_EQ(&user->CoinsCountReactive(), mirror);
    EXPECT_EQ(seen, (std::vector<double>{0.0, 40.0}));
    user->SetCoinsCount(41);
    EXPECT_EQ(seen.back(), 41.0);

    // The stored reactive mirror never overrides the amount it mirrors.
    store->SetString(kUserKey, R"({"Items": [{"$type": "Modules.Core.Modules.Scripts.Model.Item.Currency.CoinsCurrency, Movra.Core.Modules",
        "Id": "Coins", "ReactiveValue": {"HasValue": true, "Value": 999.0}}]})");
    // This record has no "Value" member, so the amount falls back to 0 and the mirror follows it,
    // whatever the stored mirror says.
    user->Load();
    EXPECT_EQ(user->CoinsCount(), 0.0);
    EXPECT_EQ(user->CoinsCountReactive().Value(), 0.0);
}

// Both records claim that the bonus is active, but the load decides by comparing the end time with
// the current time.
TEST_F(DataFixture, BonusTimerStateAfterALoad) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    struct Case {
        const char* name;
        system_clock::time_point end;
        bool active;
    };
    // An hour on either side leaves far more room than the test needs to run, so the result does
    // not depend on its speed.
    const Case cases[] = {{"ended an hour ago", now - hours(1), false}, {"ends in an hour", now + hours(1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ticks = Model::User::ToTicks(c.end);
        store->SetString(kUserKey, R"({"CurrentTimeBonus": {"AddPercentes": 50.0, "EndTime": )" + std::to_string(ticks) +
                                       R"(}, "IsBonusTimeActive": {"HasValue": true, "Value": true}})");
        user->Load();
        EXPECT_EQ(user->Data().IsBonusTimeActive().Value(), c.active);
        EXPECT_EQ(user->Data().BonusTimerRunning(), c.active);
        // 50 percent of 10 is 5, and the total adds the 10 itself, giving 15. With the bonus over,
        // the extra is 0 and the total is the plain 10.
        EXPECT_FLOAT_EQ(user->Data().GetBonusTime(10.0f), c.active ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(user->Data().GetTotalBonusTime(10.0f), c.active ? 15.0f : 10.0f);
    }
    // Stored end times at the ends of the range load without overflow.
    for (int64_t ticks : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), int64_t{0}}) {
        store->SetString(kUserKey, R"({"CurrentTimeBonus": {"AddPercentes": 50.0, "EndTime": )" + std::to_string(ticks) + "}}");
        user->Load();
        // Of the three values only the maximum lies in the future; 0 is the start of year 1 and
        // the minimum is earlier still. The time left must never come out negative.
        EXPECT_EQ(user->Data().IsBonusTimeActive().Value(), ticks > 0) << ticks;
        EXPECT_GE(user->Data().GetBonusTimeLeft().count(), 0);
    }
    // Ticks count from 1 January of year 1: the Unix epoch is 621355968000000000.
    EXPECT_EQ(Model::User::ToTicks(system_clock::time_point{}), 621355968000000000LL);
}
