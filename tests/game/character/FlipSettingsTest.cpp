/*
 * Tests flip settings from the single objects up to the shipped assets. The first test wraps one
 * base object in two decorators and reads everything through the common interface, so the
 * wrappers' overrides show against values passed on unchanged. The next binds all three in a
 * container and checks which object the controller hands out for an ability. The last two cover
 * the data side: curves parsed from JSON, including rejected input, and the shipped assets, loaded
 * while a frame loop runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/di/Container.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "game/character/FlipSettingsController.h"
#include "game/character/PlayerSettings.h"
#include "tests/support/TempDir.h"

namespace {

using Game::Character::FlipSettings;
using Game::Character::IFlipSettings;
using Game::Character::JetpackSettingsDecorator;
using Game::Character::TrampolineSettingsDecorator;

// Builds a new object on each call, so a test can change its base without affecting another test.
std::shared_ptr<FlipSettings> Base() {
    auto base = std::make_shared<FlipSettings>();
    base->baseForceCurve = Engine::AnimationCurve::Linear(0, 10, 1, 20);
    base->addAngleForce = 12.0f;
    base->forceHoldTime = 0.8f;
    base->magnetTorque = 77.0f;
    base->canDoubleJump = false;
    return base;
}

TEST(FlipSettingsDecorators, OverrideOnlyTheirMembersAndWriteLandingThrough) {
    auto base = Base();
    auto jetpack = std::make_shared<JetpackSettingsDecorator>();
    // Both decorators hold this same object, not a copy. That sharing is what lets a write through
    // one be read back through the other at the end of the test.
    jetpack->flipSettings = base;
    jetpack->increaseJumpForcePercent = 25.0f;
    jetpack->addAngleForceToMain = 5.0f;
    auto trampoline = std::make_shared<TrampolineSettingsDecorator>();
    trampoline->flipSettings = base;
    trampoline->addAngleForceToMain = -2.0f;
    base->canDoubleJump = true;  // the trampoline never allows it, whatever the base says

    struct Case {
        const char* name;
        const IFlipSettings& settings;
        float force;  // BaseForce(0.5): base 15
        float angle;
        bool doubleJump;
    };
    // Worked values: the jetpack raises the force by 25 percent, 15 * 1.25 = 18.75, and the angle
    // to 12 + 5 = 17. The trampoline leaves the force alone and lowers the angle to 12 - 2 = 10.
    const Case cases[] = {{"base", *base, 15.0f, 12.0f, true},
                          {"jetpack", *jetpack, 18.75f, 17.0f, true},
                          {"trampoline", *trampoline, 15.0f, 10.0f, false}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.settings.BaseForce(0.5f), c.force) << c.name;
        EXPECT_FLOAT_EQ(c.settings.AddAngleForce(), c.angle) << c.name;
        EXPECT_EQ(c.settings.CanDoubleJump(), c.doubleJump) << c.name;
        // Everything else is the base's.
        EXPECT_FLOAT_EQ(c.settings.ForceHoldTime(), 0.8f) << c.name;
        EXPECT_FLOAT_EQ(c.settings.MagnetTorque(), 77.0f) << c.name;
    }
    // In the table the jetpack's true could have come from the base. With the base now false, only
    // the decorator's own answer can make this pass.
    base->canDoubleJump = false;
    EXPECT_TRUE(jetpack->CanDoubleJump());

    // The flag is set through one decorator and cleared through the other, so the final read
    // through the jetpack sees the trampoline's write, which is possible only if the state lives
    // in the base.
    jetpack->SetLandingOnLeg(true);
    EXPECT_TRUE(base->landingOnLeg);
    trampoline->SetLandingOnLeg(false);
    EXPECT_FALSE(base->landingOnLeg);
    EXPECT_FALSE(jetpack->LandingOnLeg());
}

TEST(FlipSettingsController, PicksTheAbilitysSettingsAndTheBaseOtherwise) {
    Engine::DI::Container container{"Settings"};
    auto base = Base();
    auto jetpack = std::make_shared<JetpackSettingsDecorator>();
    auto trampoline = std::make_shared<TrampolineSettingsDecorator>();
    container.Bind<FlipSettings>().FromInstance(base);
    container.Bind<JetpackSettingsDecorator>().FromInstance(jetpack);
    container.Bind<TrampolineSettingsDecorator>().FromInstance(trampoline);
    container.Build(nullptr);
    Game::Character::FlipSettingsController controller;
    // The controller is a local object that the container does not create, so it is injected by
    // hand, after the container has been built.
    controller.Inject(container);
    // The comparison is by pointer: the controller has to return the bound instance itself, not an
    // equal copy. The decorators need no base here because none of their values are read.
    EXPECT_EQ(controller.GetFlipSettings(Game::EAbilityType::None), base);
    EXPECT_EQ(controller.GetFlipSettings(Game::EAbilityType::Jetpack), jetpack);
    EXPECT_EQ(controller.GetFlipSettings(Game::EAbilityType::Trampoline), trampoline);
    // A value that selects neither decorator falls back to the base instead of returning null.
    EXPECT_EQ(controller.GetFlipSettings(static_cast<Game::EAbilityType>(7)), base);
}

// Curves as configuration assets write them.
TEST(CurveReader, ReadsKeysAndReplacesTangentsWhenAsked) {
    std::vector<std::string> errors;
    Engine::ReadContext context;
    // The context only points at the vector, which therefore has to outlive every read that uses
    // it.
    context.errors = &errors;

    Engine::AnimationCurve linear;
    EXPECT_TRUE(Engine::ReadValue(linear, nlohmann::json::parse(R"({"keys": [{"time": 0, "value": 2},
        {"time": 1, "value": 6}], "tangents": "Linear"})"), context));
    // Linear between the keys: 2 + 0.25 * (6 - 2) = 3.
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 3.0f);

    Engine::AnimationCurve written;
    EXPECT_TRUE(Engine::ReadValue(written, nlohmann::json::parse(R"({"keys": [{"time": 0, "value": 0, "outTangent": 0},
        {"time": 1, "value": 1, "inTangent": 0}]})"), context));
    EXPECT_NEAR(written.Evaluate(0.5f), 0.5f, 1e-4f);  // flat ends: a smooth step through the middle
    // With flat tangents the curve is 3t² - 2t³, so 0.25 gives about 0.156. A straight line would
    // give exactly 0.25 and fail here, while the midpoint alone could not tell the two apart.
    EXPECT_LT(written.Evaluate(0.25f), 0.25f);
    EXPECT_TRUE(errors.empty());

    // Starts with a known constant, so a failed read that overwrote even part of the curve would
    // show in the value checked at the end.
    Engine::AnimationCurve bad = Engine::AnimationCurve::Constant(0, 1, 9);
    EXPECT_FALSE(Engine::ReadValue(bad, nlohmann::json::parse(R"({"keys": [{"time": "soon", "value": 1}]})"), context));
    EXPECT_FALSE(Engine::ReadValue(bad, nlohmann::json::parse(R"({"tangents": "Wavy"})"), context));
    // One message per failed read; the list was still empty before these two.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_FLOAT_EQ(bad.Evaluate(0.5f), 9.0f) << "a bad curve keeps its value";
}

// The shipped settings: the decorators wrap the shipped base, and the
// player's settings carry their curve and stabiliser drive.
TEST(ShippedSettings, LoadWithTheirCurvesDrivesAndBase) {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(50.0)};
    // Declared after the loop it points to, so it is destroyed first.
    Engine::Assets assets{TestSupport::SourceDir() / "assets", &loop};
    auto flip = assets.LoadByName<FlipSettings>("FlipSettings");
    auto jetpack = assets.LoadByName<JetpackSettingsDecorator>("JetpackSettingsDecorator");
    auto trampoline = assets.LoadByName<TrampolineSettingsDecorator>("TrampolineSettingsDecorator");
    auto player = assets.LoadByName<Game::Character::PlayerSettings>("PlayerSettings");
    // Loads finish while frames run. The cap of 50 frames turns a load that never completes into a
    // failed assertion below instead of a hang.
    for (int i = 0; i < 50 && !(flip.IsDone() && jetpack.IsDone() && trampoline.IsDone() && player.IsDone()); ++i)
        loop.RunFrame();
    ASSERT_TRUE(flip.Succeeded()) << flip.Error();
    ASSERT_TRUE(jetpack.Succeeded()) << jetpack.Error();
    ASSERT_TRUE(trampoline.Succeeded()) << trampoline.Error();
    ASSERT_TRUE(player.Succeeded()) << player.Error();

    // Pointer equality again: the base reached through each decorator is the very object loaded by
    // name, so all three share one state.
    EXPECT_EQ(jetpack.Result()->flipSettings, flip.Result());
    EXPECT_EQ(trampoline.Result()->flipSettings, flip.Result());
    EXPECT_LT(flip.Result()->BaseForce(0.0f), flip.Result()->BaseForce(1.0f)) << "a longer charge jumps higher";
    EXPECT_GT(jetpack.Result()->BaseForce(1.0f), flip.Result()->BaseForce(1.0f));
    // More than one key, since a single key could describe only a constant.
    EXPECT_GT(player.Result()->UpRightTorqueCurve().Length(), 1u);
    EXPECT_GT(player.Result()->StabilizerJointDrive().PositionSpring(), 0.0f);
    EXPECT_GT(player.Result()->StabilizerJointDrive().MaximumForce(), 0.0f);
}

}  // namespace
