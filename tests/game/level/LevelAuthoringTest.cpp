/*
 * Checks that a level's authoring rules name what is wrong and that courses assembled from the
 * JSON pieces can be played. The rule cases build the fixture's course in code, spoil one thing
 * and read the problem list without ever showing the level. The template cases go through
 * `Build()`, where a dry run is used to collect errors and a real build yields objects to fill in
 * or play. A played course runs Initialize, StartLevel, then placing the hero and stepping
 * physics, with the outcome read from counters and records in the shared fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "game/level/Coins/CoinsController.h"
#include "game/level/Coins/LevelCoinsCounter.h"
#include "game/level/Obstacles/ObstacleRotation.h"
#include "game/level/Obstacles/ObstaclesController.h"
#include "tests/game/level/LevelFixture.h"
#include "tests/support/TempDir.h"

namespace LevelTests {
namespace {

using Movra::GameCore::Gameplay::Coins::CoinsController;
using Movra::GameCore::Gameplay::Coins::LevelCoinsCounter;
using Movra::GameCore::Gameplay::ReviveLogic::RevivePointsController;
using nlohmann::json;

// Matches a substring, not the whole message, so an expected text may leave out whatever is put
// before or after it. An empty list mentions nothing and gives false.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

// ---- the authoring rules on the code-built course ------------------------------------

struct AuthoringCase {
    // Becomes the last part of the test's name through the generator lambda below, so it must be
    // unique and made of letters, digits or underscores.
    const char* name;
    void (*spoil)(LevelFixture& f);  // null: the course as built
    const char* problem;             // null: none
};

// A new fixture is constructed for each case, so one case's spoiling cannot leak into the next.
class CourseRules : public LevelFixture, public ::testing::WithParamInterface<AuthoringCase> {};

TEST_P(CourseRules, NameWhatIsWrong) {
    // Only builds the course. `Show()` is not called, so the rules have to work on a level that
    // was neither injected nor initialized.
    Level();
    if (GetParam().spoil) GetParam().spoil(*this);
    std::vector<std::string> problems;
    view->CheckAuthoring(problems);
    if (!GetParam().problem) {
        // `front()` on an empty list would be undefined, but googletest evaluates the streamed
        // message only when the expectation fails, and then the list has an entry.
        EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
        // Exactly one problem is wanted, so each spoiler has to leave the other rules satisfied.
        // This is an EXPECT so that the text is still compared when the count is off, which is why
        // the message below guards against an empty list.
        EXPECT_EQ(problems.size(), 1u);
        EXPECT_TRUE(Mentions(problems, GetParam().problem)) << (problems.empty() ? "none" : problems.front());
    }
}

// Goes through the view's reference, so a spoiler changes the same object that the rules look at.
GameObject* Death(LevelFixture& f) { return f.view->deathTrigger->GetGameObject(); }
GameObject* FinishVolume(LevelFixture& f) { return f.view->finishTrigger->GetGameObject(); }

// The numbers in the messages follow from the fixture's course. A 2 m thick death zone centred at
// y -2 has its top at -2 + 1 = -1.00. A 30 m wide one reaches 15 m from the middle, while a
// platform 4 m wide needs 2 + 20 = 22 m. The finish volume is centred at z 8 and 2 m long, so its
// near edge is 8 - 1 = 7.00, and a start at z 7.5 lies past it.
INSTANTIATE_TEST_SUITE_P(
    Level, CourseRules,
    ::testing::Values(
        AuthoringCase{"AsBuilt", nullptr, nullptr},
        AuthoringCase{"ThinDeathZone",
                      [](LevelFixture& f) {
                          // The zone's object sits at y -3 with a 2 m box, so its top is at -2.
                          // Halving the height alone would lower the top to -2.5 and break the
                          // height rule as well.
                          auto* box = Death(f)->GetComponent<Engine::BoxCollider>();
                          box->SetSize({200, 1, 200});
                          // Raising the centre by 0.5 gives -3 + 0.5 + 0.5 = -2 again, which
                          // leaves the thickness as the one problem.
                          box->SetCenter({0, 0.5f, 0});  // the same top
                      },
                      "the death zone is 1.00 m thick, not 2 m"},
        AuthoringCase{"DeathZoneTooHigh",
                      [](LevelFixture& f) { Death(f)->GetTransform()->SetPosition({0, -2, 4}); },
                      "the death zone's top is at y -1.00, not 2 m below the lowest platform top (0.00)"},
        AuthoringCase{"DeathZoneTooNarrow",
                      [](LevelFixture& f) { Death(f)->GetComponent<Engine::BoxCollider>()->SetSize({30, 2, 200}); },
                      "the death zone must reach 20 m beyond the platforms on every side"},
        AuthoringCase{"DeathZoneOnTheDefaultLayer", [](LevelFixture& f) { Death(f)->SetLayer(0); },
                      "the death trigger must be on the \"LevelTrigger\" layer"},
        AuthoringCase{"FinishPointInsideTheVolume",
                      [](LevelFixture& f) { f.view->finishPoint->GetTransform()->SetPosition({0, 0.3f, 8}); },
                      "the finish point (z 8.00) must be the finish volume's near edge (z 7.00)"},
        AuthoringCase{"SolidFinish",
                      [](LevelFixture& f) { FinishVolume(f)->GetComponent<Engine::BoxCollider>()->SetIsTrigger(false); },
                      "the finish trigger must carry exactly one collider, a trigger box"},
        AuthoringCase{"CourseBackwards",
                      [](LevelFixture& f) { f.view->startPlayerPoint->GetTransform()->SetPosition({0, 0.3f, 7.5f}); },
                      "the finish point must lie beyond the start point"},
        AuthoringCase{"ComponentMissingFromTheList", [](LevelFixture& f) { f.view->levelComponents.clear(); },
                      "levelComponents [] differ from the level components below the level ['Level/RevivePoints']"},
        AuthoringCase{"SecondFinish",
                      [](LevelFixture& f) {
                          // The new trigger is also centred at z 8 and 2 m long, so its near edge
                          // stays at z 7 and the finish point still fits. What remains wrong is
                          // that the view refers to a different trigger than the one reported
                          // below the level.
                          f.view->finishTrigger =
                              LevelFixture::Trigger("Finish2", f.root, {0, 1, 8}, {1, 1, 2})
                                  ->AddComponent<Movra::GameCore::Gameplay::FinishTrigger>();
                      },
                      "finishTrigger is 'Level/Finish2', but the finish trigger below the level is 'Level/Finish'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a course assembled from the piece templates --------------------------------------

// Start, a 2 m gap with its marker, a platform with a coin and a revive point,
// a third platform with a spinning bar and the finish; the death zone 2 m
// under the tops. Its lists are what Validate() fills in.
const char* kCourse = R"({
  "name": "Course",
  "components": [{"type": "Movra.GameCore.Gameplay.CustomLevelView", "fields": {
    "levelComponents": [{"component": "coins"}, {"component": "revive"}, {"component": "obstacles"}],
    "deathTrigger": {"path": "DeathZone"}, "finishTrigger": {"path": "Finish"},
    "startPlayerPoint": {"path": "Start/Point"}, "finishPoint": {"path": "Finish/Point"}}}],
  "children": [
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P0", "position": [0, 0, 0]},
    {"template": {"path": "levels/pieces/start.json"}, "name": "Start", "position": [0, 0, 0]},
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P1", "position": [0, 0, 6]},
    {"template": {"path": "levels/pieces/gap_marker.json"}, "name": "Gap1", "position": [0, 0, 4]},
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P2", "position": [0, 0, 12]},
    {"name": "Coins", "components": [{"type": "Movra.GameCore.Gameplay.Coins.CoinsController", "id": "coins",
      "fields": {"coinItems": [{"path": "Coins/Coin1"}]}}], "children": [
      {"template": {"path": "levels/pieces/coin.json"}, "name": "Coin1", "position": [0, 1, 6]}]},
    {"name": "RevivePoints", "components": [{"type": "Movra.GameCore.Gameplay.ReviveLogic.RevivePointsController",
      "id": "revive", "fields": {"obstacleTriggers": [{"path": "RevivePoints/R1"}]}}], "children": [
      {"template": {"path": "levels/pieces/revive_point.json"}, "name": "R1", "position": [0, 0, 6]}]},
    {"name": "Obstacles", "components": [{"type": "Movra.GameCore.Gameplay.Obstacles.ObstaclesController",
      "id": "obstacles", "fields": {"allObstacles": [{"path": "Obstacles/Spinner"}]}}], "children": [
      {"template": {"path": "levels/pieces/rotating_obstacle.json"}, "name": "Spinner", "position": [0, 0, 11]}]},
    {"template": {"path": "levels/pieces/finish.json"}, "name": "Finish", "position": [0, 0, 13]},
    {"template": {"path": "levels/pieces/death_zone.json"}, "name": "DeathZone", "position": [0, -2, 6]}
  ]
})";

// Adds template loading to the level fixture. Tests based on it do not call `Level()`, so `root`
// and `view` stay null until a test sets them from the built course.
struct PiecesFixture : LevelFixture {
    // Uses the inherited `loop`, which exists by now because base classes are constructed before
    // members.
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};

    // Wraps the JSON in an in-memory template, so a test can edit the course before building it.
    // Problems come back in the result's `errors`, and callers check those or the result itself
    // before they use `Root()`.
    Engine::InstantiateResult Build(const json& course, bool dryRun) {
        Engine::TemplateAsset asset;
        asset.root = course;
        Engine::InstantiateOptions options;
        options.assets = &assets;
        // The built courses go straight to `Initialize()` without the injection loop of `Show()`,
        // so the services have to be supplied here.
        options.container = &container;
        options.dryRun = dryRun;
        return Engine::TryInstantiate(asset, options);
    }
};

TEST_F(PiecesFixture, TheAssembledCoursePassesValidationAndAListThatDiffersFails) {
    const json course = json::parse(kCourse);
    Engine::InstantiateResult clean = Build(course, true);
    EXPECT_TRUE(clean.errors.empty()) << clean.errors.front();

    // A copy, so that the course which just passed stays as it was and the added coin is the only
    // difference between the two builds.
    json spoiled = course;
    // Index 5 is the "Coins" group, counting P0, Start, P1, Gap1 and P2 as 0 to 4. The coin is
    // added to the children but not to `coinItems`, so the list has one entry while two coins lie
    // below. Inserting a child earlier in the course shifts this index.
    spoiled["children"][5]["children"].push_back(
        {{"template", {{"path", "levels/pieces/coin.json"}}}, {"name", "Coin2"}, {"position", {0, 1, 12}}});
    Engine::InstantiateResult broken = Build(spoiled, true);
    // Stops the test here on a wrong count, so the text below is compared with the one error that
    // matters.
    ASSERT_EQ(broken.errors.size(), 1u);
    EXPECT_TRUE(Mentions(broken.errors,
                         "object 'Course/Coins', component 'Movra.GameCore.Gameplay.Coins.CoinsController': coinItems "
                         "['Course/Coins/Coin1'] differs from the 2 components below it ['Course/Coins/Coin1', "
                         "'Course/Coins/Coin2']"))
        << broken.errors.front();
}

TEST_F(PiecesFixture, ValidateFillsTheListsFromTheChildren) {
    json course = json::parse(kCourse);
    // Removes the lists, both triggers and both points from the level, leaving an empty object for
    // its fields.
    course["components"][0]["fields"] = json::object();
    // Groups 5, 6 and 7 are Coins, RevivePoints and Obstacles. Each has a single component, whose
    // hand-written list is dropped so that it has to be found again from the children.
    for (int group : {5, 6, 7}) course["children"][group]["components"][0].erase("fields");
    // A real build is needed, because `Validate()` is called on a live component and its results
    // are read from the objects.
    Engine::InstantiateResult result = Build(course, false);
    ASSERT_TRUE(result) << result.errors.front();
    auto* level = result.Root()->GetComponent<CustomLevelView>();
    level->Validate();
    std::vector<std::string> problems;
    // Asks each component in the course, not just the level, so an unfilled list in one of the
    // groups would show up as an extra problem.
    for (auto* c : result.Root()->GetComponentsInChildren<Engine::Component>(true)) c->CheckAuthoring(problems);
    // Only the two points are not the children's to fill.
    EXPECT_EQ(problems, (std::vector<std::string>{"startPlayerPoint is not set", "finishPoint is not set"}));
    // The three are the coins, revive and obstacles controllers.
    EXPECT_EQ(level->levelComponents.size(), 3u);
    EXPECT_NE(level->deathTrigger.Get(), nullptr);
    EXPECT_EQ(result.Root()->GetComponentInChildren<CoinsController>()->coinItems.size(), 1u);
}

// The pieces play: the hero takes the coin, passes the revive point, and a
// revive puts it there; the bar spins; the finish completes.
TEST_F(PiecesFixture, TheAssembledCoursePlays) {
    Engine::InstantiateResult result = Build(json::parse(kCourse), false);
    ASSERT_TRUE(result) << result.errors.front();
    // These two are normally set by `Level()`. Here they come from the template, so the fixture's
    // members describe the course being played.
    root = result.Root();
    view = root->GetComponent<CustomLevelView>();
    view->Initialize(nullptr);
    // Initializing must spawn the hero exactly once, at the world position of the start piece's
    // point. The vector comparison checks both the count and the place.
    EXPECT_EQ(skins->spawns, (std::vector<Vector3>{{0, 0, 0}}));
    view->StartLevel();
    Steps(20);
    auto* bar = root->FindChild("Obstacles/Spinner/Bar");
    // Sampled once the level is running and compared at the end, so the turn is measured over the
    // whole play, including the fall and the revive.
    const Engine::Quaternion before = bar->GetTransform()->Rotation();

    Place({0, 1, 6}, true);  // through the coin and into the revive volume
    // Triggers are reported by the physics step, so a placed hero touches nothing until some steps
    // have run.
    Steps(5);
    // The count is read through the class, not from an object, so the exact 1 also requires that
    // nothing is carried over from a level played earlier in the same process.
    EXPECT_EQ(LevelCoinsCounter::CoinsCount, 1);
    Place({3.5f, 1, 8}, false);  // off the side
    // 150 steps at 50 Hz are 3 s, ample for a fall of about 3 m into the death zone. The test
    // stops if no failure arrives, since a revive would then prove nothing.
    ASSERT_TRUE(StepUntil([&] { return fails == 1; }, 150));
    view->ReviveLevel();
    // The revive point R1 stands at z 6, where the hero was placed before the fall. The spawn must
    // use its position instead of the start's.
    EXPECT_EQ(skins->spawns.back(), Vector3(0, 0, 6));
    // Reviving replaced the hero's object, so a pointer taken earlier would dangle. `Place()` asks
    // the skins for the current hero each time.
    view->StartLevel();
    Steps(5);
    Place({0, 0.3f, 13.5f}, false);  // standing in the finish
    ASSERT_TRUE(StepUntil([&] { return completes == 1; }, 20));
    const auto infos = Infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "PlayerCollisionSomethingOnFinish!!"), infos.end());
    // The inverse of the old rotation times the new one is the turn between them. One degree is
    // enough to show that the bar moves without tying the test to its authored speed.
    EXPECT_GT(glm::degrees(glm::angle(glm::inverse(before) * bar->GetTransform()->Rotation())), 1.0f);
    // Still the one failure from the fall: neither the revive nor the finish may add another.
    EXPECT_EQ(fails, 1);
}

// The coin and fire ring pieces as authored: a picked coin plays its
// "pickup" animation; the ring pushes a hero that hits its rim once along
// the course's -Z and puts the flames on it, and shines for one that flies
// through cleanly.
const char* kRingCourse = R"({
  "name": "RingCourse",
  "components": [{"type": "Movra.GameCore.Gameplay.CustomLevelView", "fields": {
    "levelComponents": [{"component": "coins"}, {"component": "obstacles"}],
    "deathTrigger": {"path": "DeathZone"}, "finishTrigger": {"path": "Finish"},
    "startPlayerPoint": {"path": "Start/Point"}, "finishPoint": {"path": "Finish/Point"}}}],
  "children": [
    {"template": {"path": "levels/pieces/platform.json"}, "name": "P0", "position": [0, 0, 0], "scale": [1, 1, 5]},
    {"template": {"path": "levels/pieces/start.json"}, "name": "Start", "position": [0, 0, -8]},
    {"name": "Coins", "components": [{"type": "Movra.GameCore.Gameplay.Coins.CoinsController", "id": "coins",
      "fields": {"coinItems": [{"path": "Coins/Coin"}]}}], "children": [
      {"template": {"path": "levels/pieces/coin.json"}, "name": "Coin", "position": [0, 1, -4]}]},
    {"name": "Obstacles", "components": [{"type": "Movra.GameCore.Gameplay.Obstacles.ObstaclesController",
      "id": "obstacles", "fields": {"allObstacles": [{"path": "Obstacles/FireRing/Ring"}]}}], "children": [
      {"template": {"path": "levels/pieces/fire_ring.json"}, "name": "FireRing", "position": [0, 0, 0]}]},
    {"template": {"path": "levels/pieces/finish.json"}, "name": "Finish", "position": [0, 0, 8]},
    {"template": {"path": "levels/pieces/death_zone.json"}, "name": "DeathZone", "position": [0, -2, 0]}
  ]
})";

struct RingPieceCase {
    const char* name;
    float height;  // of the flight through the ring's plane (its centre is at 1.2 m)
    // Decides all the expectations at once: a pushed hero gets flames and a failed level but no
    // shine, an unpushed one the reverse.
    bool pushed;
};

class RingPiece : public PiecesFixture, public ::testing::WithParamInterface<RingPieceCase> {};

TEST_P(RingPiece, PushesAndBurnsOrShines) {
    // The dry run comes first so that an authoring mistake in the pieces is reported as such,
    // before the play below fails in a less obvious way.
    Engine::InstantiateResult result = Build(json::parse(kRingCourse), true);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    result = Build(json::parse(kRingCourse), false);
    ASSERT_TRUE(result) << result.errors.front();
    root = result.Root();
    view = root->GetComponent<CustomLevelView>();
    view->Initialize(nullptr);
    view->StartLevel();
    Steps(5);

    Place({0, 1, -4}, true);  // the coin
    Steps(5);
    auto* animator = root->FindChild("Coins/Coin")->GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // Five steps are only 0.1 s, so the animator may still be blending into the pickup state.
    // Either answer shows that the animation was started.
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("coin_pickup") || animator->IsInTransition(0));
    EXPECT_EQ(LevelCoinsCounter::CoinsCount, 1);

    Place({0, GetParam().height, -1.5f}, true);
    // Must come after `Place()`, which zeroes the velocity. With gravity off the height stays
    // constant, and at 4 m/s the 1.5 m to the ring's plane take about 0.38 s, or 19 steps.
    Hero()->Body()->SetVelocity({0, 0, 4});
    auto* success = root->FindChild("Obstacles/FireRing/Success")->GetComponent<Engine::ParticleSystem>();
    bool shone = false;
    for (int step = 0; step < 60; ++step) {  // the sparks last 0.6 s: watch them as the hero passes
        Steps(1);
        // Latched, because the sparks can be over before the 60 steps (1.2 s) are, and a single
        // check at the end would then miss them.
        shone = shone || success->IsPlaying();
    }
    EXPECT_EQ(shone, !GetParam().pushed);
    // An ASSERT, since the pushed case reads `pushes[0]` below.
    ASSERT_EQ(Hero()->pushes.size(), GetParam().pushed ? 1u : 0u);
    GameObject* flames = Hero()->GetGameObject()->FindChild("Flames");
    EXPECT_EQ(flames != nullptr, GetParam().pushed);
    if (GetParam().pushed) {
        // The piece authors a push of 6 along -Z. As a velocity change it does not depend on the
        // hero's mass.
        EXPECT_NEAR(Hero()->pushes[0].force.z, -6.0f, 1e-4f);
        EXPECT_EQ(Hero()->pushes[0].mode, Engine::ForceMode::VelocityChange);
        EXPECT_TRUE(flames->GetComponent<Engine::ParticleSystem>()->IsPlaying());
        // The flames hang on the hero with no offset, so they follow it after the push.
        EXPECT_EQ(flames->GetTransform()->LocalPosition(), Vector3(0.0f));
        EXPECT_EQ(fails, 1);
    }
}

// 1.2 m is the height of the ring's centre, and 2.4 m is 1.2 m above it, where the hero meets the
// rim.
INSTANTIATE_TEST_SUITE_P(Pieces, RingPiece,
                         ::testing::Values(RingPieceCase{"ThroughTheMiddle", 1.2f, false},
                                           RingPieceCase{"IntoTheRim", 2.4f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace LevelTests
