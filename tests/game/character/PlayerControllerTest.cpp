#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipController.h"
#include "game/character/PhysicsModule.h"
#include "game/character/PlayerController.h"
#include "game/character/SkinController.h"
#include "tests/support/HeroScope.h"
#include "tests/support/TempDir.h"

namespace {

using Game::Character::PlayerController;

struct Hero : ::testing::Test {
    TestSupport::HeroScope scope{TestSupport::SourceDir() / "assets"};
    PlayerController* player = nullptr;

    void SetUp() override {
        ASSERT_TRUE(scope.Spawn());
        player = scope.Player();
        scope.Seconds(1.0f);
    }
    float HipsY() const { return player->HipsPosition().y; }
};

TEST_F(Hero, AHoldAndReleaseJumpsFlipsAndLandsUpright) {
    const double t = scope.script.Elapsed();
    scope.script.Press(t + 0.02, 0, TestSupport::HeroScope::Spot()).Release(t + 0.02 + 0.25, 0);
    float startY = 0.0f, apex = 0.0f;
    for (int i = 0; i < 200; ++i) {
        scope.Frames(1);
        if (player->successFlipCount == 0) startY = HipsY();
        else apex = std::max(apex, HipsY() - startY);
    }
    EXPECT_EQ(player->successFlipCount, 1);
    EXPECT_EQ(player->totalFlipCount, 1);
    EXPECT_GT(apex, 0.2f);
    EXPECT_EQ(player->physicsModule->BalanceMode(), ActiveRagdoll::BALANCE_MODE::UPRIGHT_TORQUE);
    EXPECT_EQ(scope.haptics->Records().size(), 2u);
}

}  // namespace
