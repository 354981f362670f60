#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/CollisionChecker.h"
#include "game/character/PlayerController.h"
#include "game/meta/Shop/ShopData.h"
#include "tests/support/HeroScope.h"
#include "tests/support/TempDir.h"

namespace {

using Game::Character::PlayerController;
using TestSupport::HeroScope;

struct Flight {
    bool jumped = false, down = false;
    float flipDeg = 0.0f, apex = 0.0f, forward = 0.0f, tiltAfter = 180.0f, hipsAfter = 0.0f;
};

std::ostream& operator<<(std::ostream& out, const Flight& f) {
    return out << "flip " << f.flipDeg << " deg, apex " << f.apex << " m, forward " << f.forward << " m, tilt after "
               << f.tiltAfter << " deg, hips at " << f.hipsAfter << " m";
}

float Tilt(const Engine::Rigidbody& body) {
    return Engine::Angle(body.Rotation() * Engine::Vector3(0, 1, 0), Engine::Vector3(0, 1, 0));
}

// A fresh hero of skin `id` stands `wait` seconds, then takes one touch held `hold` seconds.
Flight FullChargeJump(const std::string& id, float wait, float hold) {
    HeroScope scope(TestSupport::SourceDir() / "assets");
    scope.shop->TryUnlockAndEquip(Game::Shop::Data::CategoryType::Character, id, false);
    Flight f;
    if (!scope.Spawn()) return f;
    PlayerController* player = scope.Player();
    Engine::Rigidbody* chest = nullptr;
    for (const auto& body : player->activeRagdoll->Rigidbodies)
        if (body && body->GetGameObject()->Name() == "Chest") chest = body.Get();
    Engine::Rigidbody* hips = player->activeRagdoll->PhysicalTorso();
    if (!chest || !hips) return f;
    scope.Seconds(wait);
    const double t = scope.script.Elapsed() + 0.02;
    scope.script.Press(t, 0, HeroScope::Spot()).Release(t + hold, 0);
    for (int i = 0; i < 150 && player->successFlipCount == 0; ++i) scope.Frames(1);
    f.jumped = player->successFlipCount > 0;
    if (!f.jumped) return f;
    const Engine::Vector3 start = hips->Position();
    // Backflips turn about -X; down once the feet touch again (not at the take-off).
    for (int i = 0; i < 150 && !f.down; ++i) {
        scope.Frames(1);
        f.apex = std::max(f.apex, hips->Position().y - start.y);
        f.flipDeg += -chest->AngularVelocity().x * 0.02f * Engine::Math::Rad2Deg;
        f.down = i > 15 && player->collisionCheckManager->CanJump();
    }
    f.forward = hips->Position().z - start.z;
    scope.Seconds(1.5f);
    f.tiltAfter = Tilt(*chest);
    f.hipsAfter = hips->Position().y;
    return f;
}

// Standing, the hands rest on the thighs and the arms on the chest: touches
// of its own limbs, no contact for the sensors. Only the feet feel the ground,
// so the crouch stays a crouch and a flip's tuck is no landing.
TEST(StandingHero, OnlyItsFeetTouchSomething) {
    HeroScope scope(TestSupport::SourceDir() / "assets");
    ASSERT_TRUE(scope.Spawn());
    scope.Seconds(1.0f);
    auto& checks = *scope.Player()->collisionCheckManager;
    EXPECT_TRUE(checks.CanJump());
    EXPECT_TRUE(checks.OnlyCanJumpCollision());
    for (const auto& checker : checks.checkers) {
        if (!checker) continue;
        const bool foot = std::any_of(checks.jumpCheckers.begin(), checks.jumpCheckers.end(),
                                      [&](const auto& f) { return f.Get() == checker.Get(); });
        EXPECT_EQ(checker->IsCollision(), foot) << checker->GetGameObject()->Name();
    }
}

// The full charge from standing: one backflip and standing on the feet after
// it, whatever the skin, a hold past the full charge, a release a frame early
// or late, or how long the hero stood before the touch.
TEST(FullChargeJump, FromStandingLandsUprightAfterOneBackflip) {
    struct Case {
        const char* skin;
        float wait, hold;
    };
    const Case cases[] = {{"classic", 1.0f, 1.0f},  {"classic", 1.0f, 1.5f},   {"classic", 1.0f, 0.98f},
                          {"classic", 1.0f, 1.02f}, {"classic", 0.6f, 1.0f},   {"classic", 1.7f, 1.0f},
                          {"classic", 2.5f, 1.5f},  {"ninja", 1.0f, 1.0f},     {"robot", 1.0f, 1.5f},
                          {"astronaut", 1.3f, 1.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + ", standing " + std::to_string(c.wait) + " s, held " + std::to_string(c.hold) + " s");
        const Flight f = FullChargeJump(c.skin, c.wait, c.hold);
        ASSERT_TRUE(f.jumped);
        EXPECT_TRUE(f.down) << "never back on the feet: " << f;
        EXPECT_GE(f.flipDeg, 300.0f) << f;
        EXPECT_LT(f.flipDeg, 420.0f) << "one backflip, not two: " << f;
        EXPECT_GE(f.apex, 1.0f) << f;
        EXPECT_GT(f.forward, 0.5f) << "travels along +z: " << f;
        EXPECT_LT(f.tiltAfter, 20.0f) << "standing upright: " << f;
        EXPECT_GT(f.hipsAfter, 0.7f) << "standing, not sitting: " << f;
    }
}

}  // namespace
