/*
 * Drives particle systems and counts the particles that are alive at chosen moments. The fixture
 * makes a system with round numbers, a burst of 30 at time 0, a lifetime of half a second and a
 * cycle of one second, and the tests change what they need before calling Play. Most of them step
 * time by hand with Simulate; the last lets the frame loop do it.
 */
#include <gtest/gtest.h>

#include "../scene/SceneFixture.h"
#include "engine/graphics/ParticleSystem.h"

namespace {

using Engine::ParticleSystem;

struct Particles : TestSupport::SceneFixture {
    ParticleSystem* Make(const char* name, Engine::GameObject* parent = nullptr) {
        auto* go = parent ? Engine::GameObject::Create(name, parent) : Engine::GameObject::Create(name);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0.0f;
        ps->startLifetime = 0.5f;
        ps->duration = 1.0f;
        ps->bursts = {{0.0f, 30}};
        return ps;
    }
    static void Run(ParticleSystem* ps, float seconds, float step = 0.01f) {
        // The small margin keeps tiny rounding errors in the summed time from adding one step too
        // many.
        for (float t = 0; t < seconds - 1e-6f; t += step) ps->Simulate(step);
    }
};

TEST_F(Particles, BurstsFireOncePerCycleAndParticlesDieAtTheirLifetime) {
    struct Case {
        bool looping;
        int afterFirstStep, afterHalfASecond, afterTheSecondCycleStarts;
        bool playingAtTheEnd;
    };
    // The samples fall at about 0.01, 0.56, 1.06 and 1.66 s. The first burst is gone after 0.5 s,
    // and only the looping system fires again at 1.0 s, so at 1.06 s it has 30 and the other none.
    for (const Case c : {Case{true, 30, 0, 30, true}, Case{false, 30, 0, 0, false}}) {
        auto* ps = Make(c.looping ? "Loop" : "Once");
        ps->looping = c.looping;
        ps->Play();
        EXPECT_TRUE(ps->IsPlaying());
        ps->Simulate(0.01f);
        EXPECT_EQ(ps->ParticleCount(), c.afterFirstStep) << c.looping;
        Run(ps, 0.55f);
        EXPECT_EQ(ps->ParticleCount(), c.afterHalfASecond) << c.looping;
        Run(ps, 0.5f);  // past t = 1.0
        EXPECT_EQ(ps->ParticleCount(), c.afterTheSecondCycleStarts) << c.looping;
        Run(ps, 0.6f);
        EXPECT_EQ(ps->IsPlaying(), c.playingAtTheEnd) << c.looping;
    }
}

TEST_F(Particles, SeveralBurstsAndAStepLongerThanACycle) {
    auto* ps = Make("Bursts");
    // Long enough that nothing dies during the test, so the count is the total ever emitted.
    ps->startLifetime = 100.0f;
    ps->bursts = {{0.5f, 5}, {0.0f, 10}};  // out of order on purpose
    ps->Play();
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->ParticleCount(), 10);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 15);
    ps->Simulate(1.6f);  // the rest of cycle 1, all of cycle 2, the first 0.35 s of cycle 3
    // Time goes from 0.75 to 2.35 s: nothing is left to fire in cycle 1, cycle 2 gives 10 + 5 and
    // cycle 3 only the 10 at its start.
    EXPECT_EQ(ps->ParticleCount(), 15 + 15 + 10);
}

TEST_F(Particles, RateOverTimeAndTheParticleCap) {
    auto* ps = Make("Rate");
    ps->bursts.clear();
    ps->rateOverTime = 20.0f;
    ps->startLifetime = 10.0f;
    ps->Play();
    Run(ps, 0.5f, 1.0f / 60.0f);
    EXPECT_NEAR(ps->ParticleCount(), 10, 1);

    auto* capped = Make("Capped");
    capped->maxParticles = 12;
    capped->Play();
    capped->Simulate(0.01f);
    EXPECT_EQ(capped->ParticleCount(), 12);
}

TEST_F(Particles, StopAndClearReachTheChildrenUnlessToldNot) {
    auto* parent = Make("Parent");
    auto* child = Make("Child", parent->GetGameObject());
    parent->Play();
    EXPECT_TRUE(child->IsPlaying());
    parent->Simulate(0.01f);
    child->Simulate(0.01f);
    ASSERT_EQ(child->ParticleCount(), 30);

    parent->Stop();  // stops emitting; living particles stay
    EXPECT_FALSE(child->IsEmitting());
    EXPECT_EQ(child->ParticleCount(), 30);
    EXPECT_TRUE(child->IsPlaying()) << "still has particles";
    parent->Clear();
    EXPECT_EQ(parent->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_FALSE(child->IsPlaying());

    // False leaves the children out, so the child stays silent while the parent starts.
    parent->Play(false);
    EXPECT_TRUE(parent->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    parent->Simulate(0.01f);
    parent->Stop(true, Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->ParticleCount(), 0);
    EXPECT_FALSE(parent->IsPlaying());
}

TEST_F(Particles, PlayOnAwakeRunsOnTheFrameLoopWithGameTime) {
    auto* ps = Make("Auto");
    ps->playOnAwake = true;
    ps->gravityModifier = 1.0f;
    // No speed and no spawn radius: gravity alone is left to move the particles off y = 10.
    ps->startSpeed = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->GetTransform()->SetPosition(Engine::Vector3(0, 10, 0));
    Frames(1);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 30);
    Frames(12);  // 0.2 s of falling
    for (const auto& p : ps->Particles()) {
        EXPECT_LT(p.position.y, 10.0f);
        EXPECT_GT(p.color.a, 0.0f);
        EXPECT_LT(p.color.a, 1.0f) << "fades toward endColor";
    }
}

}  // namespace
