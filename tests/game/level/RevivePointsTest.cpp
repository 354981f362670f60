/*
 * Checks where the hero reappears after a revive, for different orders of entering two revive
 * volumes. Each case builds the course and starts the level, moves the hero through the volumes by
 * placing it and stepping the simulation, then revives and compares the recorded spawn and the
 * hero's position with the expected z.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/ReviveLogic/ObstacleTrigger.h"
#include "game/level/ReviveLogic/RevivePoint.h"
#include "game/level/ReviveLogic/RevivePointsController.h"
#include "tests/game/level/LevelFixture.h"

namespace LevelTests {
namespace {

using Movra::GameCore::Gameplay::ReviveLogic::ObstacleTrigger;
using Movra::GameCore::Gameplay::ReviveLogic::RevivePoint;

// The course with two revive volumes over the platform top, at z 2 and 5,
// each with its revive point standing on the platform.
struct ReviveFixture : LevelFixture {
    std::vector<ObstacleTrigger*> triggers;

    void ReviveLevel() {
        Level();
        GameObject* group = revivePoints->GetGameObject();
        for (float z : {2.0f, 5.0f}) {
            GameObject* volume = Trigger("Revive" + std::to_string(static_cast<int>(z)), group, {0, 1, z}, {4, 2, 1});
            GameObject* point = GameObject::Create("Point", volume);
            point->GetTransform()->SetPosition({0, 0.3f, z});
            auto* trigger = volume->AddComponent<ObstacleTrigger>();
            trigger->targetPoint = point->AddComponent<RevivePoint>();
            triggers.push_back(trigger);
        }
        revivePoints->Validate();
        Show();
        view->StartLevel();
        Steps(2);
    }

    // Leaving for z 3.5, outside both volumes, makes a later call with the same index a new entry
    // rather than a continued stay. The steps after each placement let the simulation notice it.
    void Enter(int index) {
        Place({0, 1, index == 0 ? 2.0f : 5.0f}, true);
        Steps(2);
        Place({0, 1, 3.5f}, true);  // between the two
        Steps(2);
    }
};

struct ReviveCase {
    const char* name;
    std::vector<int> entered;  // trigger indices in the order entered
    float revivedAtZ;
};

class Revives : public ReviveFixture, public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(Revives, PutTheHeroAtTheLastPointReached) {
    ReviveLevel();
    for (int index : GetParam().entered) Enter(index);
    view->ReviveLevel();
    // One spawn from the start of the level and one from the revive.
    ASSERT_EQ(skins->spawns.size(), 2u);
    EXPECT_EQ(skins->spawns.back(), Vector3(0, 0.3f, GetParam().revivedAtZ));
    EXPECT_EQ(Hero()->GetTransform()->Position(), Vector3(0, 0.3f, GetParam().revivedAtZ));
}

// The last case enters 0, 1 and 0 again and still expects z 5: a volume counts on its first entry,
// so coming back to z 2 changes nothing.
INSTANTIATE_TEST_SUITE_P(Revive, Revives,
                         ::testing::Values(ReviveCase{"BeforeAnyTrigger", {}, 0.0f},
                                           ReviveCase{"InCourseOrder", {0, 1}, 5.0f},
                                           ReviveCase{"LastEnteredWins", {1, 0}, 2.0f},
                                           ReviveCase{"SecondEntriesDoNothing", {0, 1, 0}, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LevelTests
