#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/scene/ConfigAsset.h"
#include "game/character/BodyPart.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/CollisionChecker.h"
#include "game/character/CollisionObserver.h"
#include "game/character/PlayerSettings.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Game::Character::BodyPart;
using Game::Character::CollisionCheckManager;
using Game::Character::CollisionChecker;
using Game::Character::PlayerSettings;

// Effects played, written down.
struct RecordingVfx final : Effects::IVfxController {
    struct Play {
        Effects::VfxType type;
        Vector3 position;
        std::optional<Engine::Quaternion> rotation;
    };
    std::vector<Play> plays;
    Effects::EffectView* Play(Effects::VfxType type, const Vector3& position,
                              std::optional<Engine::Quaternion> rotation) override {
        plays.push_back({type, position, rotation});
        return nullptr;
    }
};

// A body with two sensors on real rigid bodies: a foot resting on the ground
// and a hand floating out of reach (no gravity). The manager on "Hero" counts
// the foot as the feet. One fixed step per frame.
struct HeroFixture : TestSupport::PhysicsFixture {
    Engine::DI::Container container{"Level"};
    std::shared_ptr<PlayerSettings> settings = std::make_shared<PlayerSettings>();
    std::shared_ptr<RecordingVfx> vfx = std::make_shared<RecordingVfx>();
    GameObject* ground = nullptr;
    GameObject* foot = nullptr;
    GameObject* hand = nullptr;
    CollisionChecker* footSensor = nullptr;
    CollisionChecker* handSensor = nullptr;
    CollisionCheckManager* manager = nullptr;

    // `withVfx`: an effects player is bound. `withGround`: the foot starts on the ground.
    void Make(bool withVfx = false, bool withGround = true) {
        container.Bind<PlayerSettings>().FromInstance(settings);
        if (withVfx) container.Bind<Effects::IVfxController>().FromInstance(vfx);
        container.Build(&loop);
        if (withGround) ground = Ground();
        foot = Box("Foot", {0, 0.1f, 0}, {0.3f, 0.2f, 0.3f}, 1.0f);
        foot->GetComponent<Engine::Rigidbody>()->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
        footSensor = foot->AddComponent<CollisionChecker>();
        hand = Box("Hand", {3, 2, 0}, {0.2f, 0.2f, 0.2f}, 1.0f);
        hand->GetComponent<Engine::Rigidbody>()->SetUseGravity(false);
        handSensor = hand->AddComponent<CollisionChecker>();
        manager = GameObject::Create("Hero")->AddComponent<CollisionCheckManager>();
        manager->checkers = {footSensor, handSensor};
        manager->jumpCheckers = {footSensor};
        for (Engine::Component* c : {static_cast<Engine::Component*>(footSensor), static_cast<Engine::Component*>(handSensor),
                                     static_cast<Engine::Component*>(manager)})
            c->Inject(container);
        manager->JumpStateChanged.Add([this](bool v) { events.push_back(std::string("Jump(") + (v ? "true" : "false") + ")"); });
        manager->CollisionStateChanged.Add(
            [this](bool v) { events.push_back(std::string("Collision(") + (v ? "true" : "false") + ")"); });
        manager->SetIsActive(true);
    }

    // Lifts a body out of reach and holds it there.
    static void Hold(GameObject* body, Vector3 at) {
        auto* rb = body->GetComponent<Engine::Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(Vector3(0.0f));
        body->GetTransform()->SetPosition(at);
    }
    // Drops a body onto the ground where it is.
    static void Drop(GameObject* body, Vector3 at) {
        body->GetComponent<Engine::Rigidbody>()->SetUseGravity(true);
        body->GetTransform()->SetPosition(at);
    }
};

struct PauseCase {
    float cooldown;
    int firstReadyStep;  // steps after the jump: the first evaluation at or past the pause
};

class JumpPause : public HeroFixture, public ::testing::WithParamInterface<PauseCase> {};

// The feet still touch right after a jump: readiness stays false for the
// pause and comes back, with its event, on the first evaluation after it.
TEST_P(JumpPause, ReadinessReturnsOnTheFirstStepAfterThePause) {
    settings->checkJumpColldownAfterFlip = GetParam().cooldown;
    Make();
    Steps(10);
    ASSERT_TRUE(footSensor->IsCollision());
    ASSERT_TRUE(manager->CanJump());
    events.clear();

    manager->ResetCanJump();
    EXPECT_FALSE(manager->CanJump());
    for (int step = 1; step <= GetParam().firstReadyStep + 5; ++step) {
        Steps(1);
        ASSERT_TRUE(footSensor->IsCollision()) << "step " << step;
        EXPECT_EQ(manager->CanJump(), step >= GetParam().firstReadyStep) << "step " << step;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Jump(true)"}));
}

INSTANTIATE_TEST_SUITE_P(Settings, JumpPause,
                         ::testing::Values(PauseCase{0.15f, 8},  // the code default: 0.14 s paused, 0.16 s ready
                                           PauseCase{0.25f, 13}, PauseCase{0.0f, 1}));

class EdgeGrace : public HeroFixture, public ::testing::WithParamInterface<float> {};

// Sliding off a ledge keeps readiness for the grace period after the last
// foot contact, then drops it once, with its event.
TEST_P(EdgeGrace, ReadinessOutlivesTheLastFootContactByTheGracePeriod) {
    const float grace = GetParam();
    settings->timeCanJumpCollision = grace;
    Make(false, false);
    Engine::PhysicMaterial ice;
    ice.dynamicFriction = ice.staticFriction = 0.0f;
    GameObject* ledge = Box("Ledge", {0, -0.5f, 0}, {2, 1, 2}, 0.0f);  // top at y = 0, edge at x = 1
    ledge->GetComponent<Engine::BoxCollider>()->SetMaterial(ice);
    foot->GetComponent<Engine::BoxCollider>()->SetMaterial(ice);
    foot->GetTransform()->SetPosition({0.5f, 0.1f, 0});
    // The foot slides off flat: a box tipping over the edge would brush the
    // ledge's corner again, which is a real contact, not the grace under test.
    foot->GetComponent<Engine::Rigidbody>()->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
    Steps(5);
    ASSERT_TRUE(footSensor->IsCollision());
    events.clear();

    foot->GetComponent<Engine::Rigidbody>()->SetVelocity({2, 0, 0});
    double lastTouch = -1.0;
    std::optional<double> lost;
    for (int step = 0; step < 100 && !lost; ++step) {
        Steps(1);
        const double now = Engine::Time::fixedTime;
        if (footSensor->IsCollision()) lastTouch = now;
        if (!manager->CanJump()) lost = now;
        else EXPECT_TRUE(lastTouch < 0 || now - lastTouch < grace + 0.03) << "still ready at " << now;
    }
    ASSERT_GT(lastTouch, 0.0);
    ASSERT_TRUE(lost.has_value());
    EXPECT_FALSE(footSensor->IsCollision());
    EXPECT_GE(*lost - lastTouch, grace - 0.01);
    EXPECT_LE(*lost - lastTouch, grace + 0.03);
    // The box may brush the ledge's edge once more on its last centimetre
    // (a real contact); readiness is still dropped once, after the last one.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"Collision(false)", "Jump(false)"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "Jump(false)"), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, EdgeGrace, ::testing::Values(0.5f, 0.3f));

// A real jump: readiness is dropped silently, the contact events follow the
// foot, and the landing raises contact first and then readiness, in the very
// step of the foot's contact entry.
TEST_F(HeroFixture, JumpRaisesOnlyTheLandingAndContactComesFirst) {
    Make();
    auto* part = foot->AddComponent<BodyPart>();
    auto* observer = foot->AddComponent<Common::CollisionObserver>();
    std::vector<double> entries;
    observer->CollisionEnter.Add([&](const Engine::Collision&) { entries.push_back(Engine::Time::fixedTime); });
    std::vector<double> readyAt;
    bool contactSeenByReadyListener = false;
    manager->JumpStateChanged.Add([&](bool ready) {
        if (!ready) return;
        readyAt.push_back(Engine::Time::fixedTime);
        contactSeenByReadyListener = manager->IsCollision() && manager->OnlyCanJumpCollision();
    });
    Steps(10);
    events.clear();
    entries.clear();

    manager->ResetCanJump();
    foot->GetComponent<Engine::Rigidbody>()->AddForce({0, 4, 0}, Engine::ForceMode::VelocityChange);
    Steps(20);  // 0.4 s: in the air
    EXPECT_FALSE(footSensor->IsCollision());
    EXPECT_FALSE(part->IsCollision());
    EXPECT_FALSE(manager->CanJump());
    Steps(40);  // 0.8 s more: landed
    EXPECT_TRUE(footSensor->IsCollision());
    EXPECT_TRUE(part->IsCollision());
    EXPECT_TRUE(manager->CanJump());

    EXPECT_EQ(events, (std::vector<std::string>{"Collision(false)", "Collision(true)", "Jump(true)"}));
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(readyAt.size(), 1u);
    EXPECT_DOUBLE_EQ(readyAt[0], entries[0]);
    EXPECT_TRUE(contactSeenByReadyListener);
}

struct OnlyFeetCase {
    const char* name;
    void (*setup)(HeroFixture&);
    int steps;
    bool onlyFeet;
    bool canJump;
};

void PrintTo(const OnlyFeetCase& c, std::ostream* os) { *os << c.name; }

class OnlyFeet : public HeroFixture, public ::testing::WithParamInterface<OnlyFeetCase> {};

TEST_P(OnlyFeet, AnswersWhetherOnlyTheFeetTouch) {
    Make();
    Steps(10);
    GetParam().setup(*this);
    Steps(GetParam().steps);
    EXPECT_EQ(manager->OnlyCanJumpCollision(), GetParam().onlyFeet);
    EXPECT_EQ(manager->CanJump(), GetParam().canJump);
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, OnlyFeet,
    ::testing::Values(
        OnlyFeetCase{"FeetOnly", [](HeroFixture&) {}, 1, true, true},
        OnlyFeetCase{"HandTouchingToo", [](HeroFixture& f) { HeroFixture::Drop(f.hand, {3, 0.1f, 0}); }, 10, false, true},
        // Nothing touches: the answer is the readiness flag, still up in the grace period.
        OnlyFeetCase{"NothingInTheGracePeriod", [](HeroFixture& f) { HeroFixture::Hold(f.foot, {0, 3, 0}); }, 5, true, true},
        OnlyFeetCase{"NothingAfterTheGracePeriod", [](HeroFixture& f) { HeroFixture::Hold(f.foot, {0, 3, 0}); }, 30, false,
                     false},
        OnlyFeetCase{"HandOnlyInTheGracePeriod",
                     [](HeroFixture& f) {
                         HeroFixture::Hold(f.foot, {0, 3, 0});
                         HeroFixture::Drop(f.hand, {3, 0.1f, 0});
                     },
                     5, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both flags start up and stay there until the manager is activated; a
// disabled manager evaluates nothing either.
TEST_F(HeroFixture, EvaluatesOnlyWhileActiveAndEnabled) {
    Make();
    manager->SetIsActive(false);
    Hold(foot, {0, 3, 0});
    Steps(40);
    EXPECT_TRUE(manager->IsCollision());
    EXPECT_TRUE(manager->CanJump());
    EXPECT_TRUE(events.empty());

    manager->SetEnabled(false);
    manager->SetIsActive(true);
    Steps(5);
    EXPECT_TRUE(events.empty());

    // No foot contact was ever seen: readiness drops on the first evaluation.
    manager->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Collision(false)", "Jump(false)"}));
}

struct DustCase {
    bool withVfx;
    bool dusty;
    size_t plays;
};

class Dust : public HeroFixture, public ::testing::WithParamInterface<DustCase> {};

// Each contact entry of a dusty sensor plays the dust at the contact point,
// turned like the sensor; other sensors, or no effects player, play nothing.
TEST_P(Dust, PlaysThroughTheEffectsPlayerOnContactEntry) {
    const DustCase& c = GetParam();
    Make(c.withVfx);
    footSensor->spawnDustWhenCollission = c.dusty;
    foot->GetTransform()->SetPositionAndRotation({0, 1, 0}, Engine::Euler(0, 30, 0));
    Steps(40);
    ASSERT_TRUE(footSensor->IsCollision());
    ASSERT_EQ(vfx->plays.size(), c.plays);
    if (c.plays == 0) return;
    const auto& play = vfx->plays[0];
    EXPECT_EQ(play.type, Effects::VfxType::CollisionDust);
    EXPECT_NEAR(play.position.y, 0.0f, 0.05f);
    EXPECT_LE(std::abs(play.position.x), 0.25f);
    ASSERT_TRUE(play.rotation.has_value());
    EXPECT_LT(Engine::Angle(*play.rotation, Engine::Euler(0, 30, 0)), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sensors, Dust,
                         ::testing::Values(DustCase{true, true, 1}, DustCase{true, false, 0},
                                           DustCase{false, true, 0}));

TEST_F(HeroFixture, BodyPartTakesItsShareOfTheImpulse) {
    GameObject* limb = Box("Limb", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 3.0f);
    auto* rb = limb->GetComponent<Engine::Rigidbody>();
    rb->SetUseGravity(false);
    auto* part = limb->AddComponent<BodyPart>();
    part->forceCeff = 1.5f;
    part->AddForce({0, 2, 0});  // before its first frame: the body is looked up then
    Steps(1);
    EXPECT_NEAR(rb->Velocity().y, 3.0f, 1e-4f);  // 2 x 1.5 x 3 kg impulse on 3 kg

    auto* bodiless = GameObject::Create("Bodiless")->AddComponent<BodyPart>();
    bodiless->AddForce({0, 2, 0});
    Steps(1);
    EXPECT_FALSE(bodiless->IsCollision());
}

TEST(PlayerSettingsAsset, TimingsReadFromTheAssetFieldsOthersKeepTheirDefaults) {
    const Engine::ConfigRegistry::Entry* entry = Engine::ConfigRegistry::Find("Game.Character.PlayerSettings");
    ASSERT_NE(entry, nullptr);
    auto asset = entry->create();
    auto* settings = dynamic_cast<PlayerSettings*>(asset.get());
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> errors, warnings;
    Engine::ReadContext context;
    context.file = "PlayerSettings.json";
    context.errors = &errors;
    context.warnings = &warnings;
    context.unknownFieldIsError = false;
    const auto fields = nlohmann::json::parse(R"({"timeCanJumpCollision": 0.3, "checkJumpColldownAfterFlip": 0.2,
                                                 "solverIterations": 12})");
    EXPECT_TRUE(Engine::ReadRecord(settings, *entry->fields, fields, context));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_FLOAT_EQ(settings->TimeCanJumpCollision(), 0.3f);
    EXPECT_FLOAT_EQ(settings->CheckJumpColldownAfterFlip(), 0.2f);
    EXPECT_EQ(settings->SolverIterations(), 12);
    EXPECT_FLOAT_EQ(settings->MaxSpeed(), 35.0f);
    EXPECT_FLOAT_EQ(settings->TimeAfterFlip(), 0.0f);
}

}  // namespace
