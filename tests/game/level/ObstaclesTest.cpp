/*
 * Runs moving obstacles, fire rings and push colliders in the physics world and checks their
 * speed, their pushes and the effects they play. A test hands `ObstacleLevel()` a lambda that adds
 * obstacles to the fixture's course, and the level is then validated, injected, shown and started.
 * After that the test places the hero, gives it a velocity and steps the clock. Results are read
 * from the hero's recorded pushes, the failure count and the recorded effects. The push direction
 * is a static function and is checked without a world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tween.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/effects/IVfxController.h"
#include "game/level/Obstacles/FireRingObstacle.h"
#include "game/level/Obstacles/FireRingSuccessTrigger.h"
#include "game/level/Obstacles/ObstacleCollisionEffectHandler.h"
#include "game/level/Obstacles/ObstacleRotation.h"
#include "game/level/Obstacles/ObstacleTrajectoryMovement.h"
#include "game/level/Obstacles/ObstaclesController.h"
#include "game/level/Obstacles/PushCollider.h"
#include "tests/game/level/LevelFixture.h"

namespace LevelTests {
namespace {

using namespace Movra::GameCore::Gameplay::Obstacles;
using Engine::Quaternion;

// Effects played, written down.
struct RecordingVfx final : Effects::IVfxController {
    std::vector<Effects::VfxType> plays;
    // Keeps only the type, in the order of the calls. The null result means that there is no
    // effect view for a caller to work with.
    Effects::EffectView* Play(Effects::VfxType type, const Vector3&, std::optional<Quaternion>) override {
        plays.push_back(type);
        return nullptr;
    }
};

struct ObstacleFixture : LevelFixture {
    ObstaclesController* obstacles = nullptr;
    std::shared_ptr<RecordingVfx> vfx = std::make_shared<RecordingVfx>();

    ObstacleFixture() {
        // The base constructor has already built the container at this point. The binding only has
        // to be in place before `Show()` injects the obstacles.
        container.Bind<Effects::IVfxController>().FromInstance(std::static_pointer_cast<Effects::IVfxController>(vfx));
    }

    // The course with an obstacles controller; `add` puts the obstacles under it.
    template <typename Add>
    void ObstacleLevel(Add add) {
        // The order matters. `Level()` resets the view's component list, so the controller is
        // appended after it. The obstacles must exist before `Validate()` can collect them and
        // before `Show()` injects everything below the root. The hero exists only after `Show()`,
        // so `add` cannot use it.
        Level();
        GameObject* group = GameObject::Create("Obstacles", root);
        obstacles = group->AddComponent<ObstaclesController>();
        add(group);
        obstacles->Validate();
        view->levelComponents.push_back(obstacles);
        Show();
        view->StartLevel();
    }

    // A kinematic block moved by `movement`.
    GameObject* Mover(GameObject* parent, const Vector3& at) {
        // Created with a mass because the next line needs its Rigidbody. Being kinematic, the
        // block is moved by its obstacle and not by gravity or contacts.
        GameObject* block = Box("Block", at, {1, 0.5f, 0.5f}, 1.0f, parent);
        block->GetComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return block;
    }
};

// ---- movements on the physics step ------------------------------------------------

struct MoverCase {
    const char* name;
    // Selects the movement and which fields count: spins read `direction`, paths read `points`.
    bool spin;
    float speed;
    Vector3 direction;            // spins: Euler degrees of one turn
    std::vector<Vector3> points;  // paths
    // Physics steps at 50 Hz, so 500 are 10 s.
    int steps;
};

class Movers : public ObstacleFixture, public ::testing::WithParamInterface<MoverCase> {};

// Every step, whatever the frame rate, the body moves `speed` (m/s or °/s)
// within 1%, and its own velocity says so too (paths turn at step ends).
TEST_P(Movers, MeasureTheirSpeedEveryStep) {
    const MoverCase& c = GetParam();
    GameObject* block = nullptr;
    ObstacleFixture::ObstacleLevel([&](GameObject* group) {
        GameObject* holder = GameObject::Create("Mover", group);
        auto* obstacle = holder->AddComponent<BaseObstacle>();
        // A path's block starts on the first point, so the very first measured step already lies
        // on the path and is not a jump towards it.
        block = Mover(holder, c.points.empty() ? Vector3(0, 2, 4) : c.points[0]);
        if (c.spin) {
            auto* spin = holder->AddComponent<ObstacleRotation>();
            spin->rotateRoot = block;
            spin->direction = c.direction;
            spin->speed = c.speed;
            obstacle->obstacleMovement = spin;
        } else {
            auto* path = holder->AddComponent<ObstacleTrajectoryMovement>();
            path->moveRoot = block;
            for (size_t i = 0; i < c.points.size(); ++i) {
                // The points are placed beside the mover and not under the moved block, so they
                // stay where they are while the block travels.
                GameObject* point = GameObject::Create("P" + std::to_string(i), group);
                point->GetTransform()->SetPosition(c.points[i]);
                path->path.push_back(point);
            }
            path->speed = c.speed;
            obstacle->obstacleMovement = path;
        }
    });
    const float dt = Engine::Time::fixedDeltaTime;
    Engine::Rigidbody* body = block->GetComponent<Engine::Rigidbody>();
    // Taken after the level has started, so the first pass of the loop measures one full step.
    Vector3 lastPosition = block->GetTransform()->Position();
    Quaternion lastRotation = block->GetTransform()->Rotation();
    for (int step = 1; step <= c.steps; ++step) {
        Steps(1);
        const Vector3 position = block->GetTransform()->Position();
        const Quaternion rotation = block->GetTransform()->Rotation();
        float measured = 0.0f;
        float reported = 0.0f;
        if (c.spin) {
            // The absolute value is needed because q and -q are the same rotation, and the limit
            // of 1 because rounding could push the dot product just above it and make `acos`
            // return NaN.
            const float dot = std::min(1.0f, std::abs(glm::dot(lastRotation, rotation)));
            // The dot product is the cosine of half the angle, hence the factor 2. At 90°/s a step
            // of 0.02 s turns 1.8°, and 1.8 / 0.02 gives 90 again.
            measured = glm::degrees(2.0f * std::acos(dot)) / dt;
            reported = glm::degrees(glm::length(body->AngularVelocity()));
        } else {
            // Straight distance between two step ends, so a corner inside a step would measure
            // short. The cases avoid that: at 2 m/s a step is 0.04 m, and the legs of 4 m and 2 m
            // take exactly 100 and 50 steps.
            measured = glm::length(position - lastPosition) / dt;
            reported = glm::length(body->Velocity());
        }
        // Stops at the first bad step and names it. For 90°/s the tolerance is 0.9°/s, so a
        // skipped or doubled step cannot pass.
        ASSERT_NEAR(measured, c.speed, c.speed * 0.01f) << "step " << step;
        ASSERT_NEAR(reported, c.speed, c.speed * 0.01f) << "step " << step;
        lastPosition = position;
        lastRotation = rotation;
    }
}

// The runs are long enough to repeat the motion: 500 steps of 1.8° are two and a half turns, 600
// steps of 0.04 m are 24 m on a path 6 m long, and 500 steps of 0.02 m are 10 m on one 2 m long.
// The slow spin makes half a turn, 300 times 0.6°.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, Movers,
    ::testing::Values(MoverCase{"SpinAboutY", true, 90.0f, {0, 360, 0}, {}, 500},
                      MoverCase{"SpinAboutZSlowly", true, 30.0f, {0, 0, -360}, {}, 300},
                      MoverCase{"PathBackAndForth", false, 2.0f, {}, {{0, 2, 2}, {0, 2, 6}, {2, 2, 6}}, 600},
                      MoverCase{"TwoPointShuttle", false, 1.0f, {}, {{-1, 1, 3}, {1, 1, 3}}, 500}),
    [](const auto& info) { return std::string(info.param.name); });

// A spinning bar pushes a resting ball with its own motion (it is not
// teleported through it).
TEST_F(ObstacleFixture, ASpinningBarSweepsTheHeroOffThePlatform) {
    ObstacleLevel([&](GameObject* group) {
        GameObject* holder = GameObject::Create("Spinner", group);
        holder->GetTransform()->SetPosition({0, 0.4f, 3});
        auto* obstacle = holder->AddComponent<BaseObstacle>();
        // The bar spans y 0.25 to 0.55 and reaches 3 m to each side, so it meets a ball of radius
        // 0.3 resting on the platform 1.6 m from the axis.
        GameObject* bar = Box("Bar", {0, 0.4f, 3}, {6, 0.3f, 0.3f}, 1.0f, holder);
        bar->GetComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        auto* spin = holder->AddComponent<ObstacleRotation>();
        spin->rotateRoot = bar;
        spin->speed = 180.0f;
        obstacle->obstacleMovement = spin;
    });
    // 0.6 m from the bar's middle line, more than the 0.15 m of half the bar plus the ball's 0.3
    // m, so the two do not overlap at the start. Gravity is on and the ball rests on the ground.
    Place({1.5f, 0.3f, 3.6f}, false);
    // Two seconds at 180°/s are a full turn, so the bar has to come past the ball.
    Steps(100);
    const Vector3 at = Hero()->GetTransform()->Position();
    // Height is left out, so a ball that merely drops does not count as pushed.
    EXPECT_GT(glm::length(Vector3(at.x - 1.5f, 0, at.z - 3.6f)), 0.5f) << "the bar passed through the hero";
}

// Hidden mid-spin: nothing keeps moving or waiting for the freed objects.
TEST_F(ObstacleFixture, HidingTheLevelMidSpinLeavesNothingRunning) {
    ObstacleLevel([&](GameObject* group) {
        GameObject* holder = GameObject::Create("Spinner", group);
        auto* obstacle = holder->AddComponent<BaseObstacle>();
        auto* spin = holder->AddComponent<ObstacleRotation>();
        spin->rotateRoot = Mover(holder, {0, 2, 4});
        obstacle->obstacleMovement = spin;
        GameObject* shuttle = GameObject::Create("Shuttle", group);
        auto* other = shuttle->AddComponent<BaseObstacle>();
        auto* path = shuttle->AddComponent<ObstacleTrajectoryMovement>();
        path->moveRoot = Mover(shuttle, {0, 2, 2});
        // Point A keeps its default place at the origin and B is moved to z 6. Both belong to the
        // root and are destroyed together with the shuttle.
        path->path = {GameObject::Create("A", root), GameObject::Create("B", root)};
        path->path[1]->GetTransform()->SetPosition({0, 2, 6});
        other->obstacleMovement = path;
    });
    // 0.74 s in, so both movements are under way when the level is taken down.
    Steps(37);
    view->DeInitialize();
    Engine::World::Current()->Destroy(root);
    Steps(1);
    // The count covers the engine's shared tweens, not just those of this level, so zero means
    // that neither obstacle left one behind.
    EXPECT_EQ(Engine::Tweens().ActiveCount(), 0u);
    // Nothing is asserted afterwards. The extra second gives a callback that still held the freed
    // objects time to run and be noticed.
    Steps(50);
}

// ---- the fire ring ----------------------------------------------------------------------

// A square ring (four kinematic bars round a 2 m opening) facing down the
// course at z 4, turned by `yaw`, with the success volume inside it.
struct RingFixture : ObstacleFixture {
    FireRingObstacle* ring = nullptr;
    Engine::ParticleSystem* success = nullptr;

    void RingLevel(float yaw) {
        ObstacleLevel([&](GameObject* group) {
            GameObject* frame = GameObject::Create("FireRing", group);
            frame->GetTransform()->SetPosition({0, 2, 4});
            frame->GetTransform()->SetEulerAngles({0, yaw, 0});
            // The bars get colliders but no bodies of their own, so their contacts belong to this
            // one, next to the ring and the effect handler.
            frame->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
            ring = frame->AddComponent<FireRingObstacle>();
            ring->pushForce = 3.0f;
            ring->forceMode = Engine::ForceMode::VelocityChange;
            frame->AddComponent<ObstacleCollisionEffectHandler>();
            // The top and bottom bars lie 1.2 m from the centre and are 0.4 m thick, so their
            // inner edges are 1 m away and the opening is 2 m high. The side bars are 2 m long and
            // fit between them without overlapping.
            const struct {
                Vector3 at, size;
            } bars[] = {{{0, 1.2f, 0}, {2.8f, 0.4f, 0.4f}}, {{0, -1.2f, 0}, {2.8f, 0.4f, 0.4f}},
                        {{1.2f, 0, 0}, {0.4f, 2.0f, 0.4f}}, {{-1.2f, 0, 0}, {0.4f, 2.0f, 0.4f}}};
            int i = 0;
            for (const auto& bar : bars) {
                GameObject* piece = GameObject::Create("Bar" + std::to_string(i++), frame);
                // Local, so that the frame's yaw turns the bars along with it.
                piece->GetTransform()->SetLocalPosition(bar.at);
                piece->AddComponent<Engine::BoxCollider>()->SetSize(bar.size);
            }
            // Attached to the group and not to the frame, which keeps this trigger out of the
            // ring's rigid body.
            GameObject* inside = Trigger("Inside", group, {0, 2, 4}, {1.8f, 1.8f, 0.2f});
            ring->fireRingSuccessTrigger = inside->AddComponent<FireRingSuccessTrigger>();
            GameObject* sparks = GameObject::Create("Success", group);
            success = sparks->AddComponent<Engine::ParticleSystem>();
            // Without this the sparks could start by themselves, and `IsPlaying()` would say
            // nothing about the ring.
            success->playOnAwake = false;
            success->looping = false;
            ring->successParticle = success;
        });
    }

    // The hero flies along +z at `height` (ring centre at 2), from z 2 to z 6.
    void FlyThrough(float height) {
        Place({0, height, 2}, true);
        // Set after `Place()`, which zeroes the velocity. The 2 m to the ring take 0.4 s of the 1
        // s that is stepped.
        Hero()->Body()->SetVelocity({0, 0, 5});
        Steps(50);
    }
};

struct RingCase {
    const char* name;
    std::vector<float> flights;  // heights of the flights, one after another
    // Whether the sparks are playing after the last flight, not whether they ever played.
    bool successPlayed;
    size_t pushes;
};

class RingFlights : public RingFixture, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingFlights, PassedCleanlyShinesHitPushesOnceAndNeverShines) {
    RingLevel(0.0f);
    // All flights use the same level and the same ring, so a hit in the first one still counts in
    // the second.
    for (float height : GetParam().flights) FlyThrough(height);
    EXPECT_EQ(success->IsPlaying(), GetParam().successPlayed);
    EXPECT_EQ(Hero()->pushes.size(), GetParam().pushes);
    EXPECT_EQ(ring->Collided(), GetParam().pushes > 0);
}

// 2.0 is the ring's centre and 3.2 the middle of its top bar, 1.2 m higher. After a hit, a clean
// second flight must not shine and a second hit must not push again.
INSTANTIATE_TEST_SUITE_P(Obstacles, RingFlights,
                         ::testing::Values(RingCase{"Passed", {2.0f}, true, 0},
                                           RingCase{"HitThenPassed", {3.2f, 2.0f}, false, 1},
                                           RingCase{"HitTwice", {3.2f, 3.2f}, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The push goes along the ring's own -z, in its force mode, and the hit
// plays the fire ring effect and the obstacle's collision effect.
TEST_F(RingFixture, TheHitPushesAlongTheRingsBackInWorldSpace) {
    RingLevel(90.0f);  // the ring's -z is the world's -x
    // Turned by 90°, the 2.8 m top bar runs along z from 2.6 to 5.4, so the hero meets its end
    // almost at once and is still pushed along x, not back the way it came.
    Place({0, 3.2f, 2}, true);
    Hero()->Body()->SetVelocity({0, 0, 5});
    // Stops at the first push, and the test ends here if none arrives, because `pushes[0]` is read
    // next.
    ASSERT_TRUE(StepUntil([&] { return !Hero()->pushes.empty(); }, 60));
    const auto& push = Hero()->pushes[0];
    EXPECT_NEAR(push.force.x, -3.0f, 1e-4f);
    EXPECT_NEAR(push.force.y, 0.0f, 1e-4f);
    EXPECT_NEAR(push.force.z, 0.0f, 1e-4f);
    EXPECT_EQ(push.mode, Engine::ForceMode::VelocityChange);
    EXPECT_EQ(fails, 1) << "a push fails the level";
    // The recorder keeps the order, so this asks for each effect exactly once, the ring's own
    // before the general one.
    EXPECT_EQ(vfx->plays, (std::vector<Effects::VfxType>{Effects::VfxType::CollisionFireRing,
                                                          Effects::VfxType::CollisionObstacle}));
}

// ---- the push collider ---------------------------------------------------------------------

struct PushCase {
    const char* name;
    // World positions, in the order in which `PushDirection` takes them.
    Vector3 torso, collider;
    Vector3 expected;
};

class PushDirections : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushDirections, AwayAndAlwaysSideways) {
    const Vector3 d = PushCollider::PushDirection(GetParam().torso, GetParam().collider);
    for (int i = 0; i < 3; ++i) {
        // Normalizing the difference of two equal positions would give NaN, and the first case has
        // exactly that input.
        ASSERT_TRUE(std::isfinite(d[i]));
        EXPECT_NEAR(d[i], GetParam().expected[i], 1e-5f) << "component " << i;
    }
}

// Each component of the unit vector along (1, 0, 1), about 0.707.
const float kHalf = std::sqrt(0.5f);
// The expected values are the unit vector from the collider to the torso plus one unit sideways,
// towards -x when the torso is on the left and +x otherwise. To the left that is (-1, 0, 0) + (-1,
// 0, 0) = (-2, 0, 0), and for (1, 0, 1) it is (0.707 + 1, 0, 0.707). Equal positions leave just
// the sideways part, and the sum is not normalized.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, PushDirections,
    ::testing::Values(PushCase{"AtTheCollidersPosition", {1, 2, 3}, {1, 2, 3}, {1, 0, 0}},
                      PushCase{"LevelAboveIt", {0, 1, 5}, {0, 0, 5}, {1, 1, 0}},
                      PushCase{"LevelInFront", {4, 0, 6}, {4, 0, 5}, {1, 0, 1}},
                      PushCase{"ToItsLeft", {-1, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
                      PushCase{"ToItsRight", {1, 0, 1}, {0, 0, 0}, {1 + kHalf, 0, kHalf}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstacleFixture, APushColliderPushesTheHeroOnceAndFailsTheLevel) {
    PushCollider* pusher = nullptr;
    ObstacleLevel([&](GameObject* group) {
        GameObject* wall = Box("Pusher", {0, 0.5f, 5}, {1, 1, 0.4f}, 0.0f, group);
        pusher = wall->AddComponent<PushCollider>();
        pusher->pushForce = 4.0f;
        pusher->forceMode = Engine::ForceMode::VelocityChange;
    });
    // The second run repeats the hit on the same collider, which must stay silent after its first
    // push.
    for (int run = 0; run < 2; ++run) {
        Place({0, 0.5f, 4}, true);
        // The ball's front starts at z 4.3 and the wall's face is at z 4.8, so at 3 m/s they touch
        // after about 0.17 s, well within the 30 steps.
        Hero()->Body()->SetVelocity({0, 0, 3});
        Steps(30);
    }
    ASSERT_EQ(Hero()->pushes.size(), 1u);
    EXPECT_GT(Hero()->pushes[0].force.x, 0.0f) << "level with it: toward +x";
    // The hero's `canFail` stays set, so a second push would have made this 2.
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(pusher->Collided());
}

TEST_F(ObstacleFixture, TheCollisionEffectWaitsItsCooldown) {
    ObstacleLevel([&](GameObject* group) {
        GameObject* wall = Box("Wall", {0, 0.5f, 5}, {3, 1, 0.4f}, 0.0f, group);
        wall->AddComponent<ObstacleCollisionEffectHandler>()->Inject(container);
    });
    const float waits[] = {0.0f, 0.5f, 1.2f};  // seconds since the previous hit
    std::vector<size_t> plays;
    for (float wait : waits) {
        // Turns seconds into steps at 50 Hz, so 0.5 s gives 25 steps and 1.2 s gives 60.
        Steps(static_cast<int>(wait / 0.02f));
        Place({0, 0.5f, 4.2f}, true);
        Hero()->Body()->SetVelocity({0, 0, 3});
        // From z 4.2 the ball has 0.3 m to go to the wall's face, which takes five steps at 3 m/s,
        // so six are enough for the hit.
        Steps(6);
        // Pulls the hero clear of the wall and steps once, so the contact ends and the next
        // approach is a new hit.
        Place({0, 0.5f, 2}, true);
        Steps(1);
        plays.push_back(vfx->plays.size());
    }
    // The totals add up over the hits. The second comes about 0.64 s after the first (the wait
    // plus seven steps) and is swallowed. The third comes about 2 s after the effect last played
    // and plays it again.
    EXPECT_EQ(plays, (std::vector<size_t>{1, 1, 2}));
}

}  // namespace
}  // namespace LevelTests
