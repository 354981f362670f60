/*
 * Tests how a level view moves from shown to started to its result, and which events may still
 * change that result. Tests build the course with Level, bring it up with Show, arm it with
 * StartLevel, then teleport the hero with Place and let Steps or StepUntil run the physics.
 * Outcomes are read from the fixture's completes and fails totals, the input state, the logged
 * messages and the static counters. Since those totals only grow, checks after extra steps or
 * falls prove that a handler fired once or had been disarmed. One step is 0.02 s.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Tween.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/LevelProgressController.h"
#include "game/level/TrampolineJumpCounter.h"
#include "tests/game/level/LevelFixture.h"

namespace LevelTests {
namespace {

using Movra::GameCore::Gameplay::EAbilityType;
using Movra::GameCore::Gameplay::TrampolineAbility;
using Movra::GameCore::Gameplay::TrampolineJumpCounter;

// Matches a whole message exactly; a message that merely contains the text doesn't count.
bool Has(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A finale that does nothing by itself: the test decides how it ends.
class FixtureFinale final : public TrampolineAbility {
public:
    // Tells a finale that was merely present in the level from one that was given control.
    int activations = 0;
    void Activate() override { ++activations; }
};

// ---- shown and started ---------------------------------------------------------

TEST_F(LevelFixture, ShowingFreezesTheHeroAtTheStartAndStartingArmsInputAndPhysics) {
    // Show comes without StartLevel at first, because the frozen hero and disabled input exist
    // only between the two calls.
    Level();
    Show();
    ASSERT_NE(Hero(), nullptr);
    EXPECT_EQ(gameData->CustomLevelView.Get(), view);
    EXPECT_EQ(skins->spawns, (std::vector<Vector3>{{0, 0.3f, 0}}));
    EXPECT_TRUE(Hero()->Body()->IsKinematic());
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_EQ(abilities->set, (std::vector<EAbilityType>{EAbilityType::None}));

    view->StartLevel();
    EXPECT_TRUE(input->InputEnabled());
    EXPECT_FALSE(Hero()->Body()->IsKinematic());
    // The hero is created 0.3 above the ground, so contact comes only after a short drop, which
    // also proves that physics is running.
    ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));
    // One sum covers both totals: neither can go below zero, so 0 means that neither result was
    // reported.
    EXPECT_EQ(completes + fails, 0);
}

// Level triggers meet only the hero's layer: a crate falling through the
// finish and into the death zone reports nothing.
TEST_F(LevelFixture, OnlyTheHeroMeetsTheLevelTriggers) {
    Level();
    Show();
    view->StartLevel();
    // The hero is settled first, away from the finish, so a result reported later could come only
    // from the crates.
    ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));
    // The crates try the default layer, the triggers' own layer and one more. At x 3.2 they are
    // beside the platform, so they drop past it instead of landing.
    for (int layer : {0, LevelLayers::LevelTrigger, 10}) {
        GameObject* crate = Box("Crate", {3.2f, 2.5f, 8}, {0.4f, 0.4f, 0.4f}, 1.0f);
        crate->SetLayer(layer);
    }
    Steps(100);
    EXPECT_EQ(completes + fails, 0);
    EXPECT_TRUE(input->InputEnabled());
}

// ---- the finish ------------------------------------------------------------------

struct FinishCase {
    const char* name;
    Vector3 crossAt;  // where the hero enters the finish volume
    bool airborne;    // held in the air there, then let fall
    // The log message that names the path taken. All three paths end in the same totals, so only
    // this tells them apart.
    const char* decidedBy;
    bool stabilized;  // stood up after the finish
};

class FinishCrossing : public LevelFixture, public ::testing::WithParamInterface<FinishCase> {};

// Grounded: complete at once. In the air: nothing until the next contact
// (a landing completes) or the death volume (a fall completes too, no fail).
TEST_P(FinishCrossing, CompletesOnceAndNeverFails) {
    // The stabilize option is on in every case, so the expected 0 for the falling hero shows that
    // completing through the death volume skips standing up.
    const FinishCase& c = GetParam();
    gameConfig->stabilaze_player_after_finish = true;
    Level();
    Show();
    view->StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));

    Place(c.crossAt, c.airborne);
    // Enough steps for the finish volume to register the hero while it hangs there. An airborne
    // crossing must be noted in this time, before gravity returns.
    Steps(3);
    if (c.airborne) {
        EXPECT_EQ(completes, 0) << "an airborne crossing waits";
        EXPECT_TRUE(input->InputEnabled());
        // Place left the hero hanging, so without this it would never land or fall and the wait
        // below would run out.
        Hero()->Body()->SetUseGravity(true);
    }
    ASSERT_TRUE(StepUntil([&] { return completes > 0; }, 150));
    // Two more seconds, in which a second contact or the death volume could report again if the
    // first result had not disarmed them.
    Steps(100);  // the fall goes on through the death volume and beyond
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(fails, 0);
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_TRUE(Has(Infos(), c.decidedBy)) << c.decidedBy;
    EXPECT_TRUE(Has(Infos(), "NoTrampolineOnFinishLevel!!"));
    EXPECT_EQ(Hero()->stabilizations, c.stabilized ? 1 : 0);
    EXPECT_EQ(TrampolineJumpCounter::JumpCount, 0);
}

// AirborneThenLands and AirborneThenFalls differ only in x: 0 is above the platform, 3.2 is past
// its side. The names become test name suffixes, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Level, FinishCrossing,
    ::testing::Values(FinishCase{"Grounded", {0, 0.3f, 8}, false, "PlayerCollisionSomethingOnFinish!!", true},
                      FinishCase{"AirborneThenLands", {0, 2.5f, 8}, true, "CollisionAfterFinishTrigger!!", true},
                      FinishCase{"AirborneThenFalls", {3.2f, 2.5f, 8}, true, "DeathTriggerAfterFinishTrigger!!", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the finale ------------------------------------------------------------------

struct FinaleCase {
    const char* name;
    bool enabled;     // the remote switch
    bool withFinale;  // the level has one
    // Read, like jumps, only when handedOver is true; the other cases leave it at 0.
    int endWith;      // 0: the finale fails, 1: completes
    int jumps;
    int expectedJumpCount;
    // Whether crossing the finish passes the decision to the finale instead of completing at once.
    // It takes both the switch and a finale in the level.
    bool handedOver;
};

class Finale : public LevelFixture, public ::testing::WithParamInterface<FinaleCase> {};

TEST_P(Finale, CompletesWithTheBouncesMadeOrAtOnce) {
    const FinaleCase& c = GetParam();
    gameConfig->enable_trampoline = c.enabled;
    Level();
    FixtureFinale* finale = nullptr;
    GameObject* finaleObject = nullptr;
    if (c.withFinale) {
        finaleObject = GameObject::Create("Trampoline", root);
        // The finale stands at (0, 0, 20) and its start point 3 above it in local space, so the
        // hero must be prepared at world position (0, 3, 20). Passing on the local position would
        // give (0, 3, 0).
        finaleObject->GetTransform()->SetPosition({0, 0, 20});
        GameObject* bounceStart = GameObject::Create("PlayerStart", finaleObject);
        bounceStart->GetTransform()->SetLocalPosition({0, 3, 0});
        finale = finaleObject->AddComponent<FixtureFinale>();
        finale->playerStartPoint = bounceStart;
        view->trampolineAbility = finale;
    }
    // The counter is static and keeps its value between levels; a non-zero value makes the reset
    // by Show visible.
    TrampolineJumpCounter::JumpCount = 42;  // the last level's
    Show();
    EXPECT_EQ(TrampolineJumpCounter::JumpCount, 0);
    if (finaleObject) {
        // The switch acts as early as Show: a finale that is switched off is hidden, not just
        // passed over at the finish.
        EXPECT_EQ(finaleObject->ActiveSelf(), c.enabled);
    }
    view->StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));
    Place({0, 0.3f, 8}, false);
    // Two steps are 0.04 s: long enough to cross the finish, short enough that the delayed
    // preparation of the hero hasn't run yet.
    Steps(2);

    if (!c.handedOver) {
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(TrampolineJumpCounter::JumpCount, 0);
        if (finale) {
            EXPECT_EQ(finale->activations, 0);
        }
        return;
    }
    EXPECT_EQ(completes, 0) << "the finale decides";
    EXPECT_EQ(finale->activations, 1);
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_EQ(abilities->set.back(), EAbilityType::Trampoline);
    EXPECT_TRUE(Hero()->trampolinePreparations.empty()) << "after the delay only";
    Steps(15);  // 0.3 s > preparePlayerDelay
    ASSERT_EQ(Hero()->trampolinePreparations.size(), 1u);
    EXPECT_EQ(Hero()->trampolinePreparations[0], Vector3(0, 3, 20));

    // Both endings complete the level. With "Fails" the finale reports 3 bounces, and the result
    // is still one complete, no fail and a jump count of 3.
    if (c.endWith == 0) finale->OnFail.Invoke(c.jumps);
    else finale->OnComplete.Invoke(c.jumps);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(fails, 0);
    EXPECT_EQ(TrampolineJumpCounter::JumpCount, c.expectedJumpCount);
    EXPECT_TRUE(Has(Infos(), c.endWith == 0 ? "TrampolineFail!!" : "TrampolineComplete!!"));
    // The handler that ran is gone: a second report of the same end does nothing.
    if (c.endWith == 0) finale->OnFail.Invoke(7);
    else finale->OnComplete.Invoke(7);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(TrampolineJumpCounter::JumpCount, c.expectedJumpCount);
}

INSTANTIATE_TEST_SUITE_P(Level, Finale,
                         ::testing::Values(FinaleCase{"SwitchedOff", false, true, 0, 0, 0, false},
                                           FinaleCase{"NoFinale", true, false, 0, 0, 0, false},
                                           FinaleCase{"Fails", true, true, 0, 3, 3, true},
                                           FinaleCase{"Completes", true, true, 1, 10, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fail, revive, restart ---------------------------------------------------------

// The hero falls off the side into the death volume.
void FallOff(LevelFixture& f) { f.Place({3.2f, 1.0f, 3}, false); }

TEST_F(LevelFixture, DeathsAfterADeathDoNothingUntilRevived) {
    Level();
    Show();
    view->StartLevel();
    FallOff(*this);
    ASSERT_TRUE(StepUntil([&] { return fails > 0; }));
    EXPECT_FALSE(input->InputEnabled());
    // Forty steps per fall give the hero time to reach the volume each time, so the total staying
    // at 1 means the deaths were ignored, not missed.
    for (int i = 0; i < 3; ++i) {  // falls into the volume again and again
        FallOff(*this);
        Steps(40);
    }
    Place({0, 0.3f, 8}, false);  // and even reaches the finish
    Steps(5);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(completes, 0);

    view->ReviveLevel();
    EXPECT_EQ(skins->spawns, (std::vector<Vector3>{{0, 0.3f, 0}, {0, 0.3f, 0}})) << "re-created at the start";
    // StartLevel isn't called after the revive, yet this fall counts: reviving alone arms the
    // death volume again.
    FallOff(*this);
    ASSERT_TRUE(StepUntil([&] { return fails > 1; }));
    Steps(40);
    EXPECT_EQ(fails, 2);
}

// The totals cover the whole sequence, including the last fall that the test adds after the listed
// steps.
struct SequenceCase {
    const char* name;
    std::vector<std::string> steps;  // "start", "die", "revive", "push", "finish", "restart"
    int completes;
    int fails;
};

class Sequences : public LevelFixture, public ::testing::WithParamInterface<SequenceCase> {};

// Each handler is armed once however the level is started, and a fail raised
// elsewhere (the hero pushed off) disarms the finish and the death volume.
TEST_P(Sequences, ReportTheResultsAFlowExpects) {
    Level();
    Show();
    for (const std::string& step : GetParam().steps) {
        if (step == "start") {
            view->StartLevel();
            ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));
        } else if (step == "die") {
            // The total so far is kept because a sequence may hold several deaths; each one has to
            // raise it again before the next step begins.
            const int before = fails;
            FallOff(*this);
            ASSERT_TRUE(StepUntil([&, before] { return fails > before; }));
        } else if (step == "revive") {
            view->ReviveLevel();
        } else if (step == "push") {
            Hero()->Push({0, 0, 1}, Engine::ForceMode::Impulse);
        } else if (step == "finish") {
            Place({0, 0.3f, 8}, false);
        } else if (step == "restart") {
            hub->OnLevelRestart();
        }
        // Steps such as "push" and "finish" don't wait for their effect, so 1.2 s pass here for it
        // to show before the next step.
        Steps(60);
    }
    FallOff(*this);  // whatever is still armed reacts to a last fall
    Steps(60);
    EXPECT_EQ(completes, GetParam().completes);
    EXPECT_EQ(fails, GetParam().fails);
}

// In StartedTwiceThenFinish a handler armed twice would give 2 completes instead of 1.
// RestartThenFinish expects 0 and 0: after a restart neither the finish nor the last fall may
// report until the level is started again.
INSTANTIATE_TEST_SUITE_P(
    Level, Sequences,
    ::testing::Values(
        SequenceCase{"DieReviveStartFinish", {"start", "die", "revive", "start", "finish"}, 1, 1},
        SequenceCase{"DieReviveStartDieReviveStartFinish",
                     {"start", "die", "revive", "start", "die", "revive", "start", "finish"}, 1, 2},
        SequenceCase{"StartedTwiceThenFinish", {"start", "start", "finish"}, 1, 0},
        SequenceCase{"PushThenFinish", {"start", "push", "finish"}, 0, 1},
        SequenceCase{"PushReviveStartFinish", {"start", "push", "revive", "start", "finish"}, 1, 1},
        SequenceCase{"RestartThenFinish", {"start", "restart", "finish"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Hides the level in the gap between the finale taking over and the delayed preparation of the
// hero, when a timer and the finale's handlers are both outstanding.
TEST_F(LevelFixture, HidingTheLevelDisarmsItAndCancelsAPendingFinale) {
    gameConfig->enable_trampoline = true;
    Level();
    GameObject* finaleObject = GameObject::Create("Trampoline", root);
    auto* finale = finaleObject->AddComponent<FixtureFinale>();
    view->trampolineAbility = finale;
    Show();
    view->StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Hero()->IsCollision(); }));
    Place({0, 0.3f, 8}, false);
    Steps(2);
    ASSERT_EQ(finale->activations, 1);

    view->DeInitialize();
    EXPECT_EQ(abilities->set.back(), EAbilityType::None);
    // 0.6 s, twice the wait after which the Finale test finds the hero prepared, so an empty list
    // means the preparation was cancelled.
    Steps(30);  // past preparePlayerDelay
    EXPECT_TRUE(Hero()->trampolinePreparations.empty());
    // The finale object still exists and can report, so the view must have let go of its events.
    // The fall below asks the same of the death volume.
    finale->OnComplete.Invoke(5);
    FallOff(*this);
    Steps(60);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(fails, 0);
}

// ---- progress and the per-level counters ------------------------------------------

TEST_F(LevelFixture, ProgressFollowsOnlyTheDepthBetweenStartAndFinishPoint) {
    Movra::GameCore::Gameplay::LevelProgressController progress(gameData);
    std::vector<float> seen;
    // Release drops the temporary handle but leaves the listener connected for the rest of the
    // test; the size checks below depend on that.
    progress.OnLevelProgressChanged.Add([&](float p) { seen.push_back(p); }).Release();
    progress.PlayerUpdatePosition({0, 0, 3});
    EXPECT_TRUE(seen.empty()) << "no level view yet";

    Level();
    Show();
    // The start is at depth 0 and the finish point at 7, so 3.5 / 7 gives 0.5 whatever x and y
    // are. Depths of -5 and 30 are clamped to 0 and 1.
    const struct {
        Vector3 position;
        float progress;
    } cases[] = {{{0, 0, -5}, 0.0f}, {{0, 0, 0}, 0.0f}, {{5, 9, 3.5f}, 0.5f},
                 {{0, 0, 7}, 1.0f},  {{0, 0, 30}, 1.0f}};
    for (const auto& c : cases) {
        seen.clear();
        progress.PlayerUpdatePosition(c.position);
        // Every update reports, even when the value is unchanged: depths -5 and 0 both give 0, and
        // each raises its own event.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FLOAT_EQ(seen[0], c.progress) << "z " << c.position.z;
    }
    // The finish point is the finish volume's near edge: crossing it reads 1.
    const auto* finish = view->finishTrigger->GetGameObject();
    // Half the box's depth is taken from its object's position, which holds while the collider is
    // centred on the object and unscaled.
    const float nearEdge = finish->GetTransform()->Position().z - finish->GetComponent<Engine::BoxCollider>()->Size().z / 2;
    EXPECT_FLOAT_EQ(nearEdge, view->FinishPoint()->GetTransform()->Position().z);
}

TEST_F(LevelFixture, ShowingALevelWithoutCoinsStartsTheCoinCountAtZero) {
    Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::Set(7);  // the last level's coins
    // No coins controller is added to this level, so the reset has to come from showing the level
    // itself. Otherwise the 7 coins would carry over into a level that has none.
    Level();
    Show();
    EXPECT_EQ(Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCount, 0);
    EXPECT_EQ(Movra::GameCore::Gameplay::Coins::LevelCoinsCounter::CoinsCountReactive().Value(), 0.0);
}

}  // namespace
}  // namespace LevelTests
