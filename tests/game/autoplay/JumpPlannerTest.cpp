#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/autoplay/JumpPlanner.h"

namespace {

using Game::Autoplay::CourseSpan;
using Game::Autoplay::JumpKind;
using Game::Autoplay::JumpPlanner;
using Game::Autoplay::MeasuredJump;

std::optional<JumpKind> Plan(const std::vector<CourseSpan>& course, float z, JumpKind last, float finishZ = 1e9f) {
    const auto jump = JumpPlanner().Plan(course, z, last, finishZ);
    return jump ? std::optional(jump->kind) : std::nullopt;
}

// A 3 m platform ending at z = 1, a 0.35 m gap, a 4 m platform.
const std::vector<CourseSpan> kGap = {{-2.0f, 1.0f, 0.0f}, {1.35f, 5.35f, 0.0f}};

TEST(JumpPlanner, CrossesAGapOnlyFromItsWindowAndHopsIntoTheWindowFromFurtherBack) {
    const struct {
        float z;
        JumpKind last;
        std::optional<JumpKind> expected;
    } cases[] = {
        {0.55f, JumpKind::Fresh, JumpKind::Full},   // 0.45 m inside the edge, the far side 0.8 m on
        {0.42f, JumpKind::Other, JumpKind::Full},   // the far side 0.93 m on: still within reach
        {0.0f, JumpKind::Fresh, JumpKind::Short},   // 1 m back: a short hop to 0.41-0.62 m on
        {0.8f, JumpKind::Full, JumpKind::Back},     // 0.2 m from the edge: a step back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.z);
        EXPECT_EQ(Plan(kGap, c.z, c.last), c.expected);
    }
}

TEST(JumpPlanner, FromAnywhereOnThePlatformItsPlansNeverFallAndGetAcross) {
    // Followed with every jump landing at the short end of its reach, midway,
    // or at the long end: never off the course; midway, across within a few
    // jumps (at the ends it may wander, as no real run of jumps does).
    const JumpPlanner planner;
    for (float start = -1.6f; start <= 0.6f; start += 0.1f) {
        for (float outcome : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "from " << start << ", landing at " << outcome << " of the reach");
            float z = start;
            JumpKind last = JumpKind::Fresh;
            int jumps = 0;
            while (Game::Autoplay::SpanAt(kGap, z) == 0 && jumps < 12) {
                const auto jump = planner.Plan(kGap, z, last, 1e9f);
                ASSERT_TRUE(jump) << "at " << z;
                z += jump->reachMin + outcome * (jump->reachMax - jump->reachMin);
                last = jump->kind;
                ++jumps;
                ASSERT_GE(Game::Autoplay::SpanAt(kGap, z), 0) << "fell at " << z;
            }
            if (outcome == 0.5f) {
                EXPECT_EQ(Game::Autoplay::SpanAt(kGap, z), 1) << "after " << jumps << " jumps";
            }
        }
    }
}

TEST(JumpPlanner, KeepsToWhatEachJumpWasMeasuredAfter) {
    // 0.2 m from the edge after a long charge: the step back lands on the
    // back there, so only the fallback's full charge from half its room is left.
    EXPECT_EQ(Plan(kGap, 0.78f, JumpKind::Long), JumpKind::Full);
    // Nearer still nothing is safe.
    EXPECT_EQ(Plan(kGap, 0.9f, JumpKind::Long), std::nullopt);
}

TEST(JumpPlanner, TakesAStepUpFromItsBandOnly) {
    // A 0.3 m step touching the platform it rises from at z = 1.
    const std::vector<CourseSpan> step = {{-2.0f, 1.0f, 0.0f}, {1.0f, 3.5f, 0.3f}};
    EXPECT_EQ(Plan(step, 0.25f, JumpKind::Fresh), JumpKind::StepUp);  // the face 0.75 m ahead
    const auto further = Plan(step, -0.5f, JumpKind::Fresh);           // 1.5 m ahead: hop nearer first
    ASSERT_TRUE(further);
    EXPECT_NE(*further, JumpKind::StepUp);
    // The same step with a gap before it is a wall: no jump is measured onto it.
    const std::vector<CourseSpan> wall = {{-2.0f, 1.0f, 0.0f}, {1.3f, 3.5f, 0.3f}};
    EXPECT_EQ(Plan(wall, 0.25f, JumpKind::Fresh), std::nullopt);
}

TEST(JumpPlanner, HeadsForTheFinishOnTheLastSpanAndStopsThere) {
    const std::vector<CourseSpan> last = {{-2.0f, 4.0f, 0.0f}};
    const auto jump = JumpPlanner().Plan(last, 0.0f, JumpKind::Fresh, 1.0f);
    ASSERT_TRUE(jump);
    EXPECT_GE(jump->reachMin, 1.0f);  // a jump that gets there every time
    EXPECT_EQ(Plan(last, 1.5f, JumpKind::Fresh, 1.0f), std::nullopt);
    EXPECT_EQ(Plan(last, 9.0f, JumpKind::Fresh, 1.0f), std::nullopt);  // off the course
    EXPECT_EQ(Plan({}, 0.0f, JumpKind::Fresh), std::nullopt);
}

}  // namespace
