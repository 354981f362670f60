#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Math.h"

namespace TestSupport {

// Each component of `actual` within `tolerance` of `expected`; `what` names the value in a failure.
inline void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected, float tolerance = 1e-4f,
                       const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace TestSupport
