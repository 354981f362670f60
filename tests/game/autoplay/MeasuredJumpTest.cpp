#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/autoplay/MeasuredJump.h"
#include "game/autoplay/PressTiming.h"
#include "game/character/ActiveRagdoll.h"
#include "game/character/PlayerController.h"
#include "tests/support/HeroScope.h"
#include "tests/support/TempDir.h"

// The bot's jump table against the hero itself: pressed as the bot presses
// (rested, in step with the physics, at the game's 60 frames a second), each
// jump lands upright where the table says. A change to the hero's settings
// or to the physics that moves a jump shows here first.

namespace {

using Game::Autoplay::JumpKind;
using Game::Autoplay::MeasuredJump;
using TestSupport::HeroScope;

class Rig {
public:
    Rig() : scope(TestSupport::SourceDir() / "assets", Options()) {
        if (!scope.Spawn()) return;
        Game::Character::PlayerController* player = scope.Player();
        hips = player->activeRagdoll->PhysicalTorso();
        for (const auto& body : player->activeRagdoll->Rigidbodies)
            if (body && body->GetGameObject()->Name() == "Chest") chest = body.Get();
    }
    bool Ready() const { return hips && chest; }

    // Moves the ground's far end to `edge` and puts a block of `rise` beyond a `gap`.
    void Edge(float edge, float gap, float rise) {
        for (auto* root : scope.scene->GetRootGameObjects())
            if (root->Name() == "Ground") root->GetTransform()->SetPosition({0, -0.5f, edge - 20.0f});
        Engine::GameObject* land = Engine::GameObject::Create("Land");
        land->GetTransform()->SetPosition({0, rise - 0.5f, edge + gap + 5.0f});
        land->AddComponent<Engine::BoxCollider>()->SetSize({3, 1, 10});
        scope.Frames(1);
    }

    // Stands still as the bot waits for (at most 4 s).
    void Settle() {
        const long frames = std::lround(Game::Autoplay::kSettleSeconds * 60.0);
        long still = 0;
        for (int i = 0; i < 240 && still < frames; ++i) {
            const Engine::Vector3 before = hips->Position();
            scope.Frames(1);
            still = glm::length(hips->Position() - before) * 60.0f < Game::Autoplay::kStillSpeed ? still + 1 : 0;
        }
    }

    // The table's entry for `kind` after `last`, taken as the bot takes it.
    const MeasuredJump& Take(JumpKind kind, JumpKind last) {
        const auto& jumps = Game::Autoplay::MeasuredJumps();
        const MeasuredJump& jump = *std::find_if(jumps.begin(), jumps.end(), [&](const MeasuredJump& j) {
            return j.kind == kind && j.Follows(last);
        });
        Settle();
        scope.Seconds(jump.choice.wait);
        while (!Game::Autoplay::EndsOnStep(Engine::Time::time - Engine::Time::fixedTime, Engine::Time::fixedDeltaTime))
            scope.Frames(1);
        const double t = Game::Autoplay::ScriptJump(scope.script, jump.choice, HeroScope::Spot());
        scope.Seconds(static_cast<float>(t - scope.script.Elapsed()) + jump.choice.hold + jump.choice.airHold + 1.5f);
        Settle();
        return jump;
    }

    bool Upright() const { return (chest->Rotation() * Engine::Vector3(0, 1, 0)).y > 0.9f; }

    HeroScope scope;
    Engine::Rigidbody* hips = nullptr;
    Engine::Rigidbody* chest = nullptr;

private:
    static HeroScope::Options Options() {
        HeroScope::Options options;
        options.framesPerSecond = 60.0;
        return options;
    }
};

TEST(MeasuredJump, EachLandsUprightWithinItsReachAfterTheKindsItFollows) {
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    using enum JumpKind;
    // Every entry of the table, each after a kind it allows: the repeatable
    // short hop after tall stances and the wide one after a medium charge,
    // the backwards hop after a fresh stance, itself and a full charge.
    const JumpKind sequence[] = {Short, Back, Back, Full, Short, Full, Long, Medium, Short, Long, Full, Back, Full};
    JumpKind last = Fresh;
    for (JumpKind kind : sequence) {
        const float z0 = rig.hips->Position().z;
        const MeasuredJump& jump = rig.Take(kind, last);
        const float reach = rig.hips->Position().z - z0;
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " after " << static_cast<int>(last)
                                        << ": reach " << reach);
        ASSERT_TRUE(rig.Upright());
        EXPECT_GE(reach, jump.reachMin);
        EXPECT_LE(reach, jump.reachMax);
        last = kind;
    }
}

TEST(MeasuredJump, TheFullChargeCrossesAGapWithinItsReachAndTheStepUpLandsOnTheStep) {
    struct Case {
        JumpKind kind;
        float takeoff;  // m from the hips to the edge
        float gap, rise;
    };
    const Case cases[] = {
        {JumpKind::Full, 0.42f, 0.40f, 0.0f},   // far side 0.82 m on
        {JumpKind::Full, 0.58f, 0.35f, 0.0f},   // 0.93 m on: near the reach
        {JumpKind::StepUp, 0.65f, 0.0f, 0.3f},  // the step's face near each end of its band
        {JumpKind::StepUp, 0.88f, 0.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " from " << c.takeoff);
        Rig rig;
        ASSERT_TRUE(rig.Ready());
        rig.Settle();
        const float z0 = rig.hips->Position().z;
        const float edge = z0 + c.takeoff;
        rig.Edge(edge, c.gap, c.rise);
        const MeasuredJump& jump = rig.Take(c.kind, JumpKind::Fresh);
        ASSERT_TRUE(c.kind == JumpKind::StepUp ? c.takeoff >= jump.edgeMin && c.takeoff <= jump.edgeMax
                                              : c.takeoff >= jump.takeoffRoom && c.takeoff + c.gap <= jump.gapReach);
        EXPECT_TRUE(rig.Upright());
        EXPECT_GT(rig.hips->Position().z, edge + c.gap);
        EXPECT_GT(rig.hips->Position().y, c.rise + 0.9f);  // standing on the far side
        EXPECT_LE(rig.hips->Position().z - z0, jump.reachMax);
    }
}

}  // namespace
