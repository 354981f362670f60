/*
 * Pins down the conventions and edge cases of the math helpers. Rotations are checked by what they
 * do to an axis or by the angle between two of them, not by their components, since different
 * components can describe the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/support/ExpectNear.h"

using namespace Engine;

namespace {
using TestSupport::ExpectNear;
const Vector3 kForward(0, 0, 1), kUp(0, 1, 0), kRight(1, 0, 0);
}  // namespace

// Angles are in degrees. The rows with two non-zero angles fix the order in which they apply: Z
// first, then X, then Y.
TEST(Math, EulerFollowsTheAxisConventions) {
    struct Case {
        Vector3 euler, input, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, kForward, kRight},             // +Y turns +Z toward +X
        {{90, 0, 0}, kForward, {0, -1, 0}},         // +X turns +Z toward -Y
        {{0, 0, 90}, kRight, kUp},                  // +Z turns +X toward +Y
        {{90, 90, 0}, kUp, kRight},                 // X first (up -> forward), then Y (forward -> right)
        {{0, 90, 90}, kRight, kUp},                 // Z first (right -> up), Y leaves up alone
        {{90, 0, 90}, kRight, kForward},            // Z: right -> up; X: up -> forward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")");
        ExpectNear(Euler(c.euler) * c.input, c.expected);
    }
}

TEST(Math, EulerAnglesRoundTripIntoTheZeroTo360Range) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 200, 5}, {0, 270, 0}, {45, 0, 300}, {90, 30, 0}, {270, 10, 0}};
    for (const auto& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Vector3 back = EulerAngles(Euler(e));
        // Compares rotations and not angles: with X at 90 or 270 many angle triples give the same
        // rotation, so back may differ from e.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 0.05f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectNear(EulerAngles(Euler(-90, 0, 0)), {270, 0, 0}, 1e-3f);
    ExpectNear(EulerAngles(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
}

TEST(Math, LookRotationFromToAndAngles) {
    ExpectNear(LookRotation(kRight, kUp) * kForward, kRight);
    ExpectNear(LookRotation(kRight, kUp) * kUp, kUp);
    EXPECT_LT(Angle(LookRotation(kRight), Euler(0, 90, 0)), 0.01f);
    // Degenerate inputs answer something usable.
    ExpectNear(LookRotation(Vector3(0.0f)) * kForward, kForward);
    // Here up is parallel to the direction and cannot settle the roll, so only the direction is
    // checked.
    ExpectNear(LookRotation(kUp, kUp) * kForward, kUp);
    ExpectNear(FromToRotation(kForward, kRight) * kForward, kRight);
    // Opposite directions leave the rotation axis open; only the end direction is fixed.
    ExpectNear(FromToRotation(kForward, -kForward) * kForward, -kForward);
    EXPECT_NEAR(Angle(Quaternion(1, 0, 0, 0), Euler(0, 90, 0)), 90.0f, 1e-3f);
    // 10 and 350 are 20 degrees apart the short way round.
    EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 350, 0)), 20.0f, 1e-3f);
    EXPECT_NEAR(Angle(kForward, kRight), 90.0f, 1e-4f);
    EXPECT_EQ(Angle(Vector3(0.0f), kRight), 0.0f);
    EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(kRight, kForward, kUp), -90.0f, 1e-4f);
    EXPECT_NEAR(Angle(RotateTowards(Quaternion(1, 0, 0, 0), Euler(0, 90, 0), 30.0f), Euler(0, 30, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(Angle(Slerp(Quaternion(1, 0, 0, 0), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0)), 0.0f, 0.05f);
    ExpectNear(AngleAxis(90, kUp) * kForward, kRight);
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 9), 1.0f);
    // An empty range has no width to divide by; the answer is 0.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 9), 0.0f);
    EXPECT_FLOAT_EQ(Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Clamp01(-2), 0.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3.0f);
    // The step of 3 would pass the target, so it stops at 10.
    EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10.0f);
    ExpectNear(MoveTowards(Vector3(0), Vector3(10, 0, 0), 4), {4, 0, 0});
    EXPECT_FLOAT_EQ(Repeat(7.5f, 3), 1.5f);
    // Negative input wraps up into the range: -1 + 3 = 2.
    EXPECT_FLOAT_EQ(Repeat(-1, 3), 2.0f);
    // 4 is 1 past the length of 3, so the value has turned back to 2.
    EXPECT_FLOAT_EQ(PingPong(4, 3), 2.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    float velocity = 0;
    float x = 0;
    // velocity carries the motion from one call to the next, so the same variable must be passed
    // each time. 600 steps of 1/60 s are 10 s, long against a smooth time of 0.3.
    for (int i = 0; i < 600; ++i) x = SmoothDamp(x, 10, velocity, 0.3f, 1.0f / 60.0f);
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    EXPECT_LE(x, 10.0f);
}
