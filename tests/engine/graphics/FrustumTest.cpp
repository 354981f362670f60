/*
 * Checks the visibility test that culling rests on: a box in an object's own space plus its model
 * matrix goes in, and a yes or no against the camera's view volume comes out. Both tests build a
 * frustum from the same fixed matrix. The first varies position and scale, the second uses a box
 * whose own centre is off the pivot.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics/Frustum.h"

namespace {

using Engine::Bounds;
using Engine::Matrix4x4;
using Engine::Vector3;

// A camera at the origin looking down +Z: 60 degrees tall, portrait, 0.3 to 100.
const Matrix4x4 kViewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 100.0f) *
                            glm::lookAtLH(Vector3(0.0f), Vector3(0, 0, 1), Vector3(0, 1, 0));

TEST(Frustum, KeepsWhatCanShowAndDropsWhatCannot) {
    const Engine::Frustum frustum(kViewProj);
    const Bounds unitCube{Vector3(0.0f), Vector3(0.5f)};
    struct Case {
        const char* what;
        Vector3 position;
        float scale;
        bool seen;
    };
    // At z = 10 the view reaches about 5.77 up and 3.25 sideways, so a cube at x = -3.6 has its
    // centre outside but its right side, at -3.1, inside.
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, 1, true},
        {"behind the camera", {0, 0, -10}, 1, false},
        {"far to the right", {40, 0, 10}, 1, false},
        {"centre just past the left edge, a corner inside", {-3.6f, 0, 10}, 1, true},
        {"above the view", {0, 30, 10}, 1, false},
        {"past the far plane", {0, 0, 150}, 1, false},
        {"past the far plane but huge", {0, 0, 150}, 120, true},
        {"around the camera", {0, 0, 0}, 5, true},
        {"off to the side, scaled up into view", {20, 0, 10}, 40, true},
    };
    for (const Case& c : cases) {
        // Scale applies first, then translation, so the table's positions stay world positions.
        const Matrix4x4 model =
            glm::scale(glm::translate(Matrix4x4(1.0f), c.position), Vector3(c.scale));
        EXPECT_EQ(frustum.Sees(unitCube, model), c.seen) << c.what;
    }
}

TEST(Frustum, BoundsAwayFromTheOriginMoveWithTheObject) {
    const Engine::Frustum frustum(kViewProj);
    // A mesh whose vertices sit 30 units to the right of its pivot.
    const Bounds offset{Vector3(30, 0, 0), Vector3(0.5f)};
    // The box centre, not the pivot, decides: 30 + 0 is out of view, 30 - 30 is straight ahead.
    EXPECT_FALSE(frustum.Sees(offset, glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 10))));
    EXPECT_TRUE(frustum.Sees(offset, glm::translate(Matrix4x4(1.0f), Vector3(-30, 0, 10))));
}

}  // namespace
