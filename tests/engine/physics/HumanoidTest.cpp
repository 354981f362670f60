// The rag-doll the hero is built from, held by its stabiliser: a regression in
// contacts, joint stops or drives shows here as a sinking, stretching,
// skating or toppling body.
#include <cstdio>

#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/Humanoid.h"

using namespace Engine;
using namespace TestSupport;

namespace {

struct StandCase {
    const char* name;
    HumanoidPose pose;
    float maxTilt, maxDrift, maxSink, maxStretch, maxPoseError;
};

class HumanoidStands : public PhysicsFixture, public ::testing::WithParamInterface<StandCase> {};

}  // namespace

TEST_P(HumanoidStands, TenSecondsOnTheStabiliserWithinTolerance) {
    const StandCase& c = GetParam();
    Humanoid hero;
    hero.SetPose(c.pose);
    for (int i = 0; i < 50; ++i) hero.Step(physics);  // arrive in the pose first
    hero.ResetMeter();
    for (int i = 0; i < 500; ++i) hero.Step(physics);
    const HumanoidQuality q = hero.Quality();
    std::printf("%s: tilt %.2f deg, pose error %.2f deg, drift %.4f m, sink %.4f m, stretch %.4f m\n", c.name,
                q.maxTiltDegrees, q.meanPoseErrorDegrees, q.driftMetres, q.footSinkMetres, q.jointStretchMetres);
    EXPECT_LE(q.maxTiltDegrees, c.maxTilt);
    EXPECT_LE(q.driftMetres, c.maxDrift);
    EXPECT_LE(q.footSinkMetres, c.maxSink);
    EXPECT_LE(q.jointStretchMetres, c.maxStretch);
    EXPECT_LE(q.meanPoseErrorDegrees, c.maxPoseError);
}

INSTANTIATE_TEST_SUITE_P(Table, HumanoidStands,
                         ::testing::Values(StandCase{"standing", HumanoidPose::Standing, 5.0f, 0.05f, 0.01f, 0.01f, 3.0f},
                                           StandCase{"crouched", HumanoidPose::Crouched, 5.0f, 0.05f, 0.01f, 0.01f, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });
