/*
 * Checks the shipped hero's rig at two levels. The fixture tests load it into a small world inside
 * the test process and read its bodies, joints, sensors and animator directly. The last test
 * starts the whole program headless on its lab scene and judges the JSON report it prints, so it
 * sees figures and no objects.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/AnimationModule.h"
#include "game/character/CollisionCheckManager.h"
#include "game/character/FlipController.h"
#include "game/character/PhysicsModule.h"
#include "tests/support/HeroWorld.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

// The test framework constructs a new fixture for each test, so triggers and poses left by one
// never reach the next. Each test asserts Ready() before it follows the world's pointers.
struct ShippedHero : ::testing::Test {
    TestSupport::HeroWorld world{TestSupport::SourceDir() / "assets"};
};

TEST_F(ShippedHero, IsAHumanOfFifteenBodiesWithItsGroupsSensorsAndPoints) {
    ASSERT_TRUE(world.Ready());
    world.Frames(1);
    ActiveRagdoll::ActiveRagdoll& rig = *world.rig;
    EXPECT_EQ(rig.Rigidbodies.size(), 15u);
    // Fifteen bodies linked as a tree need fourteen joints, since the root hangs from nothing.
    // This one is an assertion because the loop below indexes by joint.
    ASSERT_EQ(rig.Joints.size(), 14u);
    float mass = 0.0f;
    for (const auto& body : rig.Rigidbodies) mass += body->Mass();
    EXPECT_NEAR(mass, 70.0f, 1.0f);
    // AnimatedBones runs parallel to Joints: entry i is the bone whose pose joint i follows, so a
    // gap would leave that joint without a target.
    for (size_t i = 0; i < rig.Joints.size(); ++i)
        ASSERT_TRUE(rig.AnimatedBones[i]) << "no animated bone for " << rig.Joints[i]->GetGameObject()->Name();
    for (const char* group : {"Head Neck", "Right Leg", "Left Leg"})
        EXPECT_NE(rig.GetBodyPart(group), nullptr) << group;

    // The feet are the jump sensors; the flip has its points and limbs.
    std::set<std::string> feet;
    // Collected into a set, so the order of the sensors in the list does not matter.
    for (const auto& foot : world.checks->jumpCheckers) feet.insert(foot->GetGameObject()->Name());
    EXPECT_EQ(feet, (std::set<std::string>{"Foot.L", "Foot.R"}));
    EXPECT_TRUE(world.flip->footPoint && world.flip->kneePoint && world.flip->headPoint);
    EXPECT_FALSE(world.flip->bodyParts.empty());
    ASSERT_NE(world.flip->flipSettings, nullptr);
    EXPECT_LT(world.flip->footPoint->Position().y, world.flip->kneePoint->Position().y);
    // Height: soles on the ground, the head point near 1.8 m.
    EXPECT_NEAR(world.flip->headPoint->Position().y, 1.8f, 0.1f);
}

TEST_F(ShippedHero, PlaysEachPoseThroughItsOwnTrigger) {
    ASSERT_TRUE(world.Ready());
    world.Frames(1);
    ActiveRagdoll::AnimationModule& animation = *world.animation;
    Engine::Animator& animator = *world.rig->AnimatedAnimator();
    const char* triggers[] = {"sit", "rotate", "bridge", "standHandsUp", "idle"};
    // Returns every trigger that is on, not just the expected one. Comparing the whole list shows
    // that each play call also clears the trigger of the call before it. No frame runs between the
    // calls, so the animator has no chance to consume a trigger before it is read.
    auto set = [&] {
        std::vector<std::string> on;
        for (const char* t : triggers)
            if (animator.GetBool(t)) on.push_back(t);
        return on;
    };
    animation.PlaySitAnimation(true);
    EXPECT_EQ(set(), (std::vector<std::string>{"sit"}));
    // False does not simply end the crouch: it raises the rotate trigger in place of sit.
    animation.PlaySitAnimation(false);
    EXPECT_EQ(set(), (std::vector<std::string>{"rotate"}));
    animation.PlayLandingBridgeAnimation();
    EXPECT_EQ(set(), (std::vector<std::string>{"bridge"}));
    animation.PlayLandingLegAnimation();
    EXPECT_EQ(set(), (std::vector<std::string>{"standHandsUp"}));
    animation.PlayIdle();
    EXPECT_EQ(set(), (std::vector<std::string>{"idle"}));
    animation.ResetTriggers();
    EXPECT_TRUE(set().empty());

    // A trigger reaches its pose: the animated shins bend in the crouch.
    animation.PlaySitAnimation(true);
    // The state changes only as frames advance the animator, so it gets 30 of them to leave its
    // current state and enter the crouch.
    world.Frames(30);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).Name(), "sit");
}

// The lab's fixed script through the program itself: stand, crouch, three
// jumps, a held air flip and a recovery, with the figures the game's feel rests on.
TEST(RigLab, StandsFollowsThePoseAndBackflipsOnAFullCharge) {
    // Gives the run a data directory of its own, so it neither reads nor leaves state elsewhere.
    // The object has to live until the program has ended.
    TestSupport::TempDir data;
    const TestSupport::RunResult run =
        TestSupport::RunRagflip({"--headless", "--scene", "rig-lab", "--report", "--data-dir", data.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Text before the first brace is skipped. The JSON has to run to the end of the output,
    // because the parser rejects anything that follows it.
    const auto report = nlohmann::json::parse(run.out.substr(run.out.find('{')));
    // Checked before the lookup below, since indexing a const JSON object needs a key that exists.
    ASSERT_TRUE(report.contains("rig")) << run.out;
    const auto& rig = report["rig"];
    EXPECT_LT(rig["stand_max_tilt_deg"].get<double>(), 10.0);
    EXPECT_LT(rig["pose_error_deg"].get<double>(), 15.0);
    EXPECT_GT(rig["step_us"].get<double>(), 0.0);
    const auto& jumps = rig["jumps"];
    // The report lists the jumps in script order: no charge, half charge, full charge, then half
    // charge with the air flip. The entries are read by index, so a different count stops the
    // test.
    ASSERT_EQ(jumps.size(), 4u);
    const auto& none = jumps[0];
    const auto& half = jumps[1];
    const auto& full = jumps[2];
    EXPECT_DOUBLE_EQ(none["charge"].get<double>(), 0.0);
    // One turn is 360 degrees; the window allows 60 either way, far below the 720 of a double
    // flip.
    EXPECT_GE(full["flip_deg"].get<double>(), 300.0) << full;
    EXPECT_LT(full["flip_deg"].get<double>(), 420.0) << "one backflip, not two: " << full;
    EXPECT_GE(full["apex_m"].get<double>(), 1.0) << full;
    EXPECT_GT(full["forward_m"].get<double>(), 0.0) << "travels along +z: " << full;
    EXPECT_TRUE(full["on_feet"].get<bool>()) << full;
    EXPECT_LT(full["tilt_after_landing_deg"].get<double>(), 10.0) << "stands after the landing: " << full;
    // Together with the next check this orders the three heights: more charge has to mean a higher
    // jump.
    EXPECT_LT(none["apex_m"].get<double>(), half["apex_m"].get<double>());
    EXPECT_LT(half["apex_m"].get<double>(), full["apex_m"].get<double>());
    // The air flip turns a half-charged jump further round than the same jump without it.
    EXPECT_GT(jumps[3]["flip_deg"].get<double>(), half["flip_deg"].get<double>() + 45.0) << jumps[3];
    EXPECT_LT(rig["recovery"]["end_tilt_deg"].get<double>(), 10.0);
}

}  // namespace
