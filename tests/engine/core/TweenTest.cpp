/*
 * Checks easing functions and curves on their own, then tweens driven by a loop of 0.1 s frames. A
 * tween reads its start value through a getter on its first tick and writes new values through a
 * setter, so the tests hold plain locals and compare them after a number of frames. Frame counts
 * stand for time: Frames(5) is half a second. Callbacks record name@frame notes, which pin the
 * order of completion and kill events as well as their timing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Easing.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/support/FrameSteps.h"

using namespace Engine;

namespace {

// 0.1 s frames keep the timings plain.
struct TweenFixture : ::testing::Test, TestSupport::FrameSteps {
    std::unique_ptr<FrameLoop> loop = std::make_unique<FrameLoop>(std::make_unique<SimulatedClock>(10.0));
    std::vector<std::string> events;
    void TearDown() override { Time::timeScale = 1.0f; }
    void Note(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount)); }
    // The lambdas refer to the caller's variable, so it must stay alive for as long as the tween
    // can tick.
    TweenHandle FloatTo(float& value, float end, float duration) {
        return Tweens().To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
    }
};

}  // namespace

TEST(Easing, HandComputedValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // For instance, InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and by symmetry 1 - 0.125 =
    // 0.875 at 0.75. Whatever the ease, the loop also checks that it starts at 0 and ends at 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},          {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InSine, 0.5f, 0.29289322f},  {Ease::OutCubic, 0.5f, 0.875f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
        EXPECT_NEAR(Easing::Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(AnimationCurve, LinearAndSmoothTangentsThroughKeys) {
    AnimationCurve curve({{0, 0}, {1, 2}, {3, 2}});
    curve.SetLinearTangents();
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(2.0f), 2.0f, 1e-6f);
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);  // clamped outside the keys
    EXPECT_EQ(curve.Evaluate(9.0f), 2.0f);
    curve.SetSmoothTangents();
    // The middle key's slope is (2 - 0) / (3 - 0): the segment after it bulges above 2.
    EXPECT_NEAR(curve.Evaluate(1.0f), 2.0f, 1e-6f);
    EXPECT_GT(curve.Evaluate(1.5f), 2.0f);
    // Flat ends on a two-key curve: an ease in-out with the midpoint in the middle.
    AnimationCurve easeInOut = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(easeInOut.Evaluate(0.5f), 0.5f, 1e-6f);
    // Flat ends give 3t^2 - 2t^3, so 0.25 maps to 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(easeInOut.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

TEST_F(TweenFixture, ValueTweensFollowTheirEaseAndReadTheStartValueWhenTheyStart) {
    float x = 0.0f;
    FloatTo(x, 10.0f, 1.0f).SetEase(Ease::Linear);
    x = 2.0f;  // changed before the tween's first tick: it starts from here
    Frames(5);
    // Halfway from 2 to 10; a start value read at creation would give 5.
    EXPECT_NEAR(x, 6.0f, 1e-4f);
    Frames(5);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);

    float curved = 0.0f;
    FloatTo(curved, 1.0f, 1.0f).SetEase(AnimationCurve::EaseInOut(0, 0, 2, 1));  // sampled over the curve's 2 s
    Frames(5);
    // Halfway through the tween the curve is read at 1 s of its 2 s, its midpoint. Reading it at
    // 0.5 s would give 0.15625.
    EXPECT_NEAR(curved, 0.5f, 1e-4f);

    Color color(0, 0, 0, 1);
    Tweens().To([&] { return color; }, [&](Color c) { color = c; }, Color(1, 0.5f, 0, 0), 1.0f).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(color.g, 0.25f, 1e-4f);
    EXPECT_NEAR(color.a, 0.5f, 1e-4f);
}

TEST_F(TweenFixture, EulerTurnsGoPast360AndQuaternionTweensTakeTheShortWay) {
    Quaternion spin(1, 0, 0, 0);
    std::vector<float> headings;  // accumulated yaw, to count whole turns
    float lastYaw = 0.0f, turned = 0.0f;
    Tweens()
        .ToEuler([&] { return spin; }, [&](Quaternion q) { spin = q; }, Vector3(0, 720, 0), 2.0f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] {
            float yaw = EulerAngles(spin).y;
            // DeltaAngle gives the short signed difference, so the sum counts whole turns only
            // while a frame moves less than 180 degrees; here it is 720 / 20 = 36.
            turned += DeltaAngle(lastYaw, yaw);
            lastYaw = yaw;
        });
    Frames(5);  // a quarter of the way: 180 degrees
    const Vector3 forward = spin * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f);
    Frames(15);
    EXPECT_NEAR(turned, 720.0f, 0.1f);

    Quaternion q = Euler(0, 10, 0);
    Tweens().To([&] { return q; }, [&](Quaternion v) { q = v; }, Euler(0, 350, 0), 1.0f).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(Angle(q, Euler(0, 0, 0)), 0.0f, 0.01f);  // through 0, not through 180
}

TEST_F(TweenFixture, SequenceTimingAppendJoinInsertIntervalAndCallbacks) {
    float a = 0, b = 0, c = 0, d = 0;
    // a fills 0 to 1.0 and b 1.0 to 1.5, while c joins at b's start and ends at 1.3. The interval
    // counts from the end of b, not of c, and d runs from 0.2 to 0.4 without moving anything else.
    TweenSequence seq = Tweens().Sequence();
    seq.Append(FloatTo(a, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { Note("a done"); }))
        .Append(FloatTo(b, 1, 0.5f).OnComplete([&] { Note("b done"); }))
        .Join(FloatTo(c, 1, 0.3f).OnComplete([&] { Note("c done"); }))  // starts with b at 1.0
        .AppendInterval(0.5f)                                           // ends at 2.0
        .AppendCallback([&] { Note("callback"); })
        .Insert(0.2f, FloatTo(d, 1, 0.2f).OnComplete([&] { Note("d done"); }));
    seq.OnComplete([&] { Note("sequence done"); }).OnKill([&] { Note("sequence killed"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    Frames(5);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);  // not reached yet: untouched
    Frames(20);
    EXPECT_EQ(events, (std::vector<std::string>{"d done@4", "a done@10", "c done@13", "b done@15", "callback@20",
                                                "sequence done@20", "sequence killed@20"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenFixture, KillByIdWithAndWithoutCompleting) {
    float x = 0, y = 0;
    FloatTo(x, 10, 1.0f).SetEase(Ease::Linear).SetId(7).OnComplete([&] { Note("x complete"); }).OnKill([&] {
        Note("x killed");
    });
    FloatTo(y, 10, 1.0f).SetEase(Ease::Linear).SetId("slide").OnComplete([&] { Note("y complete"); }).OnKill([&] {
        Note("y killed");
    });
    bool delayedRan = false;
    DelayedCall(0.5f, [&] { delayedRan = true; }).SetId("later");
    Frames(3);
    EXPECT_TRUE(Tweens().IsTweening(7));
    // Without completing, x stays at 3 and only OnKill runs. The call for "slide" passes true,
    // which writes the end value and runs OnComplete before OnKill.
    EXPECT_EQ(Tweens().Kill(7), 1);
    EXPECT_EQ(Tweens().Kill("slide", true), 1);
    EXPECT_EQ(Tweens().Kill("later"), 1);
    EXPECT_EQ(Tweens().Kill(7), 0);  // already gone
    Frames(10);
    EXPECT_NEAR(x, 3.0f, 1e-4f);  // left where it was
    EXPECT_FLOAT_EQ(y, 10.0f);    // jumped to the end
    EXPECT_FALSE(delayedRan);
    EXPECT_EQ(events, (std::vector<std::string>{"x killed@3", "y complete@3", "y killed@3"}));

    // A delayed call completed by id runs its action.
    DelayedCall(5.0f, [&] { delayedRan = true; }).SetId(42);
    Tweens().Kill(42, true);
    EXPECT_TRUE(delayedRan);
}

TEST_F(TweenFixture, LoopsRestartYoyoIncrementalAndEndless) {
    struct Case {
        LoopType type;
        int loops;
        float at15, atEnd;  // after 1.5 s and after all loops (1 s each)
    };
    // At 1.5 s the second pass is half done: Restart is at 5 going up, Yoyo at 5 coming down,
    // Incremental at 10 + 5. The end value tells the first two apart: an even number of Yoyo
    // passes ends at 0, an odd one at 10.
    const Case cases[] = {
        {LoopType::Restart, 2, 5.0f, 10.0f},
        {LoopType::Yoyo, 2, 5.0f, 0.0f},
        {LoopType::Yoyo, 3, 5.0f, 10.0f},
        {LoopType::Incremental, 2, 15.0f, 20.0f},
    };
    for (const auto& c : cases) {
        float x = 0;
        int steps = 0;
        FloatTo(x, 10, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        Frames(15);
        EXPECT_NEAR(x, c.at15, 1e-3f) << static_cast<int>(c.type) << " x" << c.loops;
        // One frame more than the loops need, 15 + 6 = 21 for two of them, leaves room for
        // rounding. The tween has to be gone before x leaves scope, which ActiveCount confirms.
        Frames(10 * c.loops - 15 + 1);
        EXPECT_NEAR(x, c.atEnd, 1e-3f) << static_cast<int>(c.type) << " x" << c.loops;
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(Tweens().ActiveCount(), 0u);
    }
    float spin = 0;
    auto endless = FloatTo(spin, 1, 0.5f).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
    Frames(100);
    EXPECT_TRUE(endless.IsActive());
    // 100 frames are 10 s, or 20 passes of 0.5 s, each adding 1.
    EXPECT_NEAR(spin, 20.0f, 1e-3f);
    EXPECT_EQ(endless.Duration(), -1.0f);
    endless.Kill();
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenFixture, SpeedBasedDurationsAndTimeScaleIndependence) {
    Vector3 p(0.0f);
    auto move = Tweens().To([&] { return p; }, [&](Vector3 v) { p = v; }, Vector3(10, 0, 0), 5.0f);  // 5 units/s
    // Speed-based timing turns the last argument of To into a speed: 10 units at 5 per second make
    // 2 s, so 10 frames cover half the way.
    move.SetSpeedBased().SetEase(Ease::Linear);
    Quaternion r(1, 0, 0, 0);
    Tweens()
        .ToEuler([&] { return r; }, [&](Quaternion q) { r = q; }, Vector3(0, 90, 0), 90.0f)  // 90 degrees/s
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    Frames(10);
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(move.Duration(), 2.0f);
    Frames(15);  // 2.5 s: 225 degrees of continuous spin
    EXPECT_NEAR(Angle(r, Euler(0, 225, 0)), 0.0f, 0.05f);

    float scaled = 0, unscaled = 0;
    FloatTo(scaled, 1, 1.0f).SetEase(Ease::Linear);
    FloatTo(unscaled, 1, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // Zero stops scaled time entirely, while SetUpdate(true) keeps the other tween on real time;
    // TearDown restores the scale.
    Time::timeScale = 0.0f;
    Frames(5);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
}

TEST_F(TweenFixture, PathMovesAlongItsSegmentsAndPingPongs) {
    Vector3 p(0.0f);
    // The first 4 units run along x and the next 4 along z, so 6 units end at (4, 0, 2). At 5 s
    // the way back has covered 2 of its 8 units, which is the same point. No SetEase is needed for
    // this even pace.
    Tweens()
        .Path([&] { return p; }, [&](Vector3 v) { p = v; }, {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4)}, 2.0f)
        .SetSpeedBased()  // 2 units per second over 8 units: 4 s a pass
        .SetLoops(-1, LoopType::Yoyo);
    Frames(30);  // 3 s: 6 units along, on the second segment
    EXPECT_NEAR(p.x, 4.0f, 1e-3f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    Frames(20);  // 5 s: on the way back, 1 s from the end
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
}

TEST_F(TweenFixture, CallbacksMayKillAndCreateTweensSafely) {
    float a = 0, b = 0, c = 0;
    TweenHandle second = FloatTo(b, 1, 1.0f).OnKill([&] { Note("b killed"); });
    FloatTo(a, 1, 0.2f).OnComplete([&] {
        Note("a complete");
        second.Kill();                              // another tween
        Tweens().Kill(99);                          // by id, from inside a tick
        FloatTo(c, 1, 0.1f).OnComplete([&] { Note("c complete"); });  // created mid-tick: starts next tick
    });
    // Shares c with the tween created in the callback above, but is killed in frame 2, before that
    // one first ticks, so the two never write c in the same frame.
    FloatTo(c, 5, 10.0f).SetId(99).OnKill([&] { Note("99 killed"); });
    TweenHandle self = FloatTo(a, 1, 5.0f);
    self.OnUpdate([&] { self.Kill(); });
    Frames(4);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"a complete@2", "b killed@2", "99 killed@2", "c complete@3"}));
    // Handles of finished tweens are inert.
    second.SetEase(Ease::InQuad).SetLoops(3).Kill(true);
    EXPECT_FALSE(second.IsActive());
}
