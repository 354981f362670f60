/*
 * Tests what a coin pick-up sets off: the count, the haptics, the particles and the delayed
 * disappearance. A test lays out its coins with CoinLevel, which builds, shows and starts the
 * level. A pick-up then takes two moves: Place puts the hero among the coins, and Steps runs the
 * physics that notices the overlap. The count lives in the static LevelCoinsCounter, which
 * outlasts a level, so it begins at zero only because showing a level resets it. One step is 0.02
 * s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tween.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/level/Coins/CoinItem.h"
#include "game/level/Coins/CoinsController.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "tests/game/level/LevelFixture.h"

namespace LevelTests {
namespace {

using Movra::GameCore::Gameplay::Coins::CoinItem;
using Movra::GameCore::Gameplay::Coins::CoinsController;
using Movra::GameCore::Gameplay::Coins::LevelCoinsCounter;

// The course with a coins controller holding coins at the given places
// (a trigger ball with a renderer, an idle sparkle and a pick-up burst).
struct CoinsFixture : LevelFixture {
    // Borrowed from the scene under root: once a test destroys root, neither this nor the item
    // pointers may be followed.
    CoinsController* coins = nullptr;
    std::vector<CoinItem*> items;

    // Leaves the level already in play, with the controller and its coins listed before Show runs.
    // Anything set on the counter before this call is therefore wiped.
    void CoinLevel(const std::vector<Vector3>& places, int value = 1) {
        Level();
        GameObject* group = GameObject::Create("Coins", root);
        coins = group->AddComponent<CoinsController>();
        for (size_t i = 0; i < places.size(); ++i) {
            GameObject* coin = GameObject::Create("Coin" + std::to_string(i), group);
            coin->SetLayer(LevelLayers::LevelTrigger);
            coin->GetTransform()->SetPosition(places[i]);
            auto* ball = coin->AddComponent<Engine::SphereCollider>();
            ball->SetRadius(0.4f);
            ball->SetIsTrigger(true);
            auto* item = coin->AddComponent<CoinItem>();
            item->coinsCount = value;
            item->renderers = {coin->AddComponent<Engine::MeshRenderer>()};
            item->colliders = {ball};
            GameObject* idle = GameObject::Create("Idle", coin);
            item->idleParticle = idle->AddComponent<Engine::ParticleSystem>();
            GameObject* burst = GameObject::Create("Burst", coin);
            item->pickupParticle = burst->AddComponent<Engine::ParticleSystem>();
            item->pickupParticle->playOnAwake = false;
            item->pickupParticle->looping = false;
            coins->coinItems.push_back(item);
            items.push_back(item);
        }
        view->levelComponents.push_back(coins);
        Show();
        view->StartLevel();
    }

    size_t MediumHaptics() const {
        size_t n = 0;
        // The comparison adds 1 or 0, so haptics of another strength leave the result alone.
        for (const auto& record : haptics->Records()) n += record.impact == Engine::Platform::HapticImpact::Medium;
        return n;
    }
};

TEST_F(CoinsFixture, TwoCoinsEnteredInOneStepBothCount) {
    std::vector<double> published;
    auto subscription = LevelCoinsCounter::CoinsCountReactive().Subscribe([&](const double& v) { published.push_back(v); });
    // Two coins worth 2 each: the count goes up by value, to 4, while the haptics go by coin and
    // stop at 2.
    CoinLevel({{0, 1.5f, 4}, {0.3f, 1.5f, 4}}, 2);
    Place({0, 1.5f, 4}, true);  // inside both at once
    Steps(1);
    EXPECT_EQ(LevelCoinsCounter::CoinsCount, 4);
    EXPECT_EQ(MediumHaptics(), 2u);
    EXPECT_EQ(published.back(), 4.0);
    for (CoinItem* item : items) {
        EXPECT_TRUE(item->PickedUp());
        EXPECT_FALSE(item->idleParticle->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(item->pickupParticle->IsPlaying());
    }
}

TEST_F(CoinsFixture, ACoinEnteredTwiceCountsOnce) {
    CoinLevel({{0, 1.5f, 4}});
    // Three passes of 4 steps last 0.24 s, well inside the 1.5 s in which a picked coin keeps its
    // collider. The hero really re-enters a live trigger, so it is the coin that has to refuse the
    // second pick-up.
    for (int pass = 0; pass < 3; ++pass) {
        Place({0, 1.5f, 4}, true);
        Steps(2);
        Place({0, 1.5f, 6}, true);
        Steps(2);
    }
    EXPECT_EQ(LevelCoinsCounter::CoinsCount, 1);
    EXPECT_EQ(MediumHaptics(), 1u);
}

TEST_F(CoinsFixture, APickedCoinDisappearsAfterOneAndAHalfSeconds) {
    CoinLevel({{0, 1.5f, 4}});
    Place({0, 1.5f, 4}, true);
    Steps(1);
    ASSERT_TRUE(items[0]->PickedUp());
    // The two checks sit about five steps either side of the 1.5 s mark, so a step of rounding
    // can't tip them.
    Steps(70);  // 1.4 s
    EXPECT_TRUE(items[0]->renderers[0]->Enabled());
    EXPECT_TRUE(items[0]->colliders[0]->Enabled());
    Steps(10);  // 1.6 s
    EXPECT_FALSE(items[0]->renderers[0]->Enabled());
    EXPECT_FALSE(items[0]->colliders[0]->Enabled());
}

// Hidden within a coin's 1.5 s: the delayed switch-off goes with the coin.
TEST_F(CoinsFixture, HidingTheLevelRightAfterAPickUpLeavesNothingPending) {
    CoinLevel({{0, 1.5f, 4}, {0, 1.5f, 5}});
    // Halfway between the coins, half a unit from each, so one step picks up both and starts one
    // delayed switch-off per coin.
    Place({0, 1.5f, 4.5f}, true);
    Steps(1);
    ASSERT_EQ(LevelCoinsCounter::CoinsCount, 2);
    ASSERT_EQ(Engine::Tweens().ActiveCount(), 2u);
    view->DeInitialize();
    Engine::World::Current()->DestroyImmediate(root);
    EXPECT_EQ(Engine::Tweens().ActiveCount(), 0u);
    // Two seconds, longer than the delay: a callback left behind would fire here on destroyed
    // coins.
    Steps(100);
}

TEST_F(CoinsFixture, ShowingTheLevelStartsTheCountAtZero) {
    LevelCoinsCounter::Set(9);
    CoinLevel({{0, 1.5f, 4}});
    EXPECT_EQ(LevelCoinsCounter::CoinsCount, 0);
    EXPECT_EQ(LevelCoinsCounter::CoinsCountReactive().Value(), 0.0);
}

}  // namespace
}  // namespace LevelTests
