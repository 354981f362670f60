/*
 * Exercises an Animator end to end: clips sampled onto transforms and component properties,
 * crossfades, avatar bones, state behaviours, parameter misuse and exceptions thrown in hooks.
 * ClipFixture writes small clips and a controller to a temporary folder, and its tests may
 * overwrite a clip before calling Load(), which reads the files at that moment. The AnimFixture
 * tests parse controllers from text instead. In both, the first Update(0) enters the starting
 * state, and later steps are measured from there. Property binders and behaviours are registered
 * in process-wide registries, so they are removed again afterwards.
 */
#include <cmath>

#include "engine/anim/PropertyBinder.h"
#include "engine/scene/Transform.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TempDir.h"

using namespace AnimTest;
using Engine::Animator;
using Engine::Vector3;

namespace {

// Stands in for a UI root whose opacity clips drive.
struct FadeTarget : Engine::Component {
    // Neither 0 nor 1, so a test can tell a blend that starts from the component's own value from
    // one that starts from a default.
    float alpha = 0.25f;
    std::string TypeName() const override { return "FadeTarget"; }
    void SetAlpha(float a) { alpha = a; }
    float Alpha() const { return alpha; }
};

// Turns the forward axis by q and measures its angle in the XZ plane. A yaw of 90 degrees sends
// (0, 0, 1) to (1, 0, 0), and atan2(1, 0) gives 90. Results lie between -180 and 180.
float YawDegrees(const Engine::Quaternion& q) {
    Vector3 f = q * Vector3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

struct ClipFixture : AnimFixture {
    TestSupport::TempDir dir;
    // The inner call runs first and hangs Hips under the hero, so the bone's path is Hips/Spine,
    // as the clips spell it.
    Engine::GameObject* bone = Engine::GameObject::Create("Spine", Engine::GameObject::Create("Hips", object));
    FadeTarget* fade = object->AddComponent<FadeTarget>();

    ClipFixture() {
        // Registers a getter as well as a setter. The getter is what makes the current alpha
        // readable when a crossfade needs a starting value for it.
        Engine::PropertyBinderRegistry::Global().RegisterFloat<FadeTarget>("FadeTarget", "alpha", &FadeTarget::SetAlpha,
                                                                           &FadeTarget::Alpha);
        // The two clips overlap on the spine's rotation alone. Position is driven just by straight
        // and alpha just by turned, which lets a crossfade be tested with a property missing on
        // one side.
        WriteFile(dir / "straight.json", R"({"name": "straight", "curves": [
            {"path": "Hips/Spine", "property": "localRotation", "keys": [[0, [0, 0, 0]]]},
            {"property": "localPosition", "keys": [[0, [1, 2, 3]], [1, [1, 4, 3]]]}]})");
        WriteFile(dir / "turned.json", R"({"name": "turned", "length": 1, "curves": [
            {"path": "Hips/Spine", "property": "localRotation", "keys": [[0, [0, 90, 0]]]},
            {"component": "FadeTarget", "property": "alpha", "keys": [[0, 1]]}]})");
        WriteFile(dir / "flow.json", R"({
          "parameters": [{"name": "turn", "type": "trigger"}],
          "layers": [{"default": "straight",
            "states": [{"name": "straight", "clip": "straight.json"}, {"name": "turned", "clip": "turned.json"}],
            "transitions": [{"from": "straight", "to": "turned", "duration": 0.5,
                             "conditions": [{"parameter": "turn", "mode": "If"}]}]}]})");
    }
    // The registry outlives the fixture, so without this the binding would leak into later tests.
    ~ClipFixture() override { Engine::PropertyBinderRegistry::Global().Unregister("FadeTarget", "alpha"); }

    void Load() {
        auto loaded = Engine::LoadAnimatorController(dir / "flow.json");
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        Use(loaded.controller);
    }
};

}  // namespace

TEST_F(ClipFixture, UpdateZeroAppliesTheFirstStatesPoseAtOnce) {
    Load();
    // Turns the bone away from the clip's pose first. A yaw of 0 afterwards therefore proves that
    // the zero step wrote the pose.
    bone->GetTransform()->SetLocalEulerAngles(Vector3(0, 40, 0));
    animator->Update(0.0f);
    EXPECT_NEAR(YawDegrees(bone->GetTransform()->LocalRotation()), 0.0f, 1e-3f);
    EXPECT_EQ(object->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
    // The position curve moves with time.
    animator->Update(0.5f);
    // Half way between the keys y = 2 at 0 s and y = 4 at 1 s.
    EXPECT_NEAR(object->GetTransform()->LocalPosition().y, 3.0f, 1e-4f);
}

TEST_F(ClipFixture, CrossfadeBlendsRotationsAndPropertiesByElapsedDuration) {
    Load();
    animator->Update(0.0f);
    animator->SetTrigger("turn");
    // The crossfade starts within a zero step. The old state exits before the new one enters, yet
    // the blend weight is still 0, so the pose below has not moved.
    EXPECT_EQ(Step(0.0f), (Log{"exit:straight", "enter:turned"}));
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_NEAR(YawDegrees(bone->GetTransform()->LocalRotation()), 0.0f, 1e-3f);
    EXPECT_NEAR(fade->alpha, 0.25f, 1e-5f);  // not in the source clip: starts from its own value

    animator->Update(0.25f);  // halfway through 0.5 s
    // The weight is 0.25 / 0.5 = 0.5. Yaw is half way from 0 to 90, and alpha is 0.25 + 0.5 * (1 -
    // 0.25) = 0.625. The state being entered already counts as the current one.
    EXPECT_NEAR(YawDegrees(bone->GetTransform()->LocalRotation()), 45.0f, 1e-2f);
    EXPECT_NEAR(fade->alpha, 0.625f, 1e-5f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("turned"));

    // The elapsed time reaches the full 0.5 s, which ends the transition and leaves the target
    // clip's values unblended.
    animator->Update(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(YawDegrees(bone->GetTransform()->LocalRotation()), 90.0f, 1e-2f);
    EXPECT_NEAR(fade->alpha, 1.0f, 1e-6f);
}

TEST_F(ClipFixture, MissingTargetsAreReportedOnceAndSkipped) {
    // Each curve fails at a different stage: no object at the path, no such component on the
    // object, and a component that is present but has no binder for the property.
    WriteFile(dir / "straight.json", R"({"name": "straight", "curves": [
        {"path": "Hips/Tail", "property": "localRotation", "keys": [[0, [0, 0, 0]]]},
        {"component": "Glow", "property": "power", "keys": [[0, 1]]},
        {"component": "FadeTarget", "property": "beta", "keys": [[0, 1]]}]})");
    // Capture starts before Load() so that warnings are caught whether they come from installing
    // the controller or from the first update. The second update must add none, since the whole
    // list is compared.
    Engine::LogCapture capture;
    Load();
    animator->Update(0.0f);
    animator->Update(0.1f);
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{
                  "Animator 'hero': clip 'straight' drives 'Hips/Tail' Transform.localRotation: no object at that path",
                  "Animator 'hero': clip 'straight' drives '' Glow.power: no Glow component there",
                  "Animator 'hero': clip 'straight' drives '' FadeTarget.beta: no property binder registered for it"}));
}

TEST_F(ClipFixture, LoopingClipsWrapAndOthersHoldTheirLastKey) {
    WriteFile(dir / "straight.json", R"({"name": "spin", "loop": true, "length": 2, "curves": [
        {"property": "localPosition", "keys": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}]})");
    Load();
    animator->Update(0.0f);
    // 2.5 s into a 2 s loop is 1.25 cycles. Normalized time keeps the whole cycle, while sampling
    // wraps to 0.5 s, where x is 4 * 0.5 / 2 = 1.
    animator->Update(2.5f);
    EXPECT_NEAR(object->GetTransform()->LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 1.25f, 1e-5f);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).loop);

    // Has neither loop nor length. At 2.5 s the clip is past its last key at 2 s, so x stays at
    // that key's 4.
    WriteFile(dir / "straight.json", R"({"name": "once", "curves": [
        {"property": "localPosition", "keys": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}]})");
    Load();
    animator->Update(0.0f);
    animator->Update(2.5f);
    EXPECT_NEAR(object->GetTransform()->LocalPosition().x, 4.0f, 1e-4f);
}

TEST_F(AnimFixture, HumanoidBonesResolveThroughTheAvatar) {
    auto* hips = Engine::GameObject::Create("Hips", Engine::GameObject::Create("Rig", object));
    auto* head = Engine::GameObject::Create("Head", Engine::GameObject::Create("Spine", hips));
    // Avatar paths start at the animator's object. LeftHand points at an object that does not
    // exist, which is accepted when the controller loads and shows up as a null transform on
    // lookup.
    Use(Controller(R"({"avatar": {"Hips": "Rig/Hips", "Head": "Rig/Hips/Spine/Head", "LeftHand": "Rig/Hips/Gone"},
                       "layers": [{"states": [{"name": "idle"}]}]})"));
    EXPECT_EQ(animator->GetBoneTransform(Engine::HumanBodyBones::Hips), hips->GetTransform());
    EXPECT_EQ(animator->GetBoneTransform(Engine::HumanBodyBones::Head), head->GetTransform());
    EXPECT_EQ(animator->GetBoneTransform(Engine::HumanBodyBones::LeftHand), nullptr);  // mapped, absent
    EXPECT_EQ(animator->GetBoneTransform(Engine::HumanBodyBones::RightFoot), nullptr);  // not mapped
    // A mapping can be added after the controller is installed. No variable holds the Spine
    // object, so the next line reaches it as the head's parent.
    animator->SetBonePath(Engine::HumanBodyBones::RightFoot, "Rig/Hips/Spine");
    EXPECT_EQ(animator->GetBoneTransform(Engine::HumanBodyBones::RightFoot), head->GetTransform()->Parent());
    EXPECT_EQ(Engine::HumanBodyBonesFromName("LeftUpperArm"), Engine::HumanBodyBones::LeftUpperArm);
    // An unknown name gives an empty result, not some default bone.
    EXPECT_FALSE(Engine::HumanBodyBonesFromName("Tail"));
}

namespace {
// A separate type from Other, because the lookups below select behaviours by their C++ type.
struct Counting : Engine::StateMachineBehaviour {
    int enters = 0;
    void OnStateEnter(Animator&, const Engine::AnimatorStateInfo&, int) override { ++enters; }
};
struct Other : Engine::StateMachineBehaviour {};
}  // namespace

TEST_F(AnimFixture, BehavioursComeFromTheRegistryOrAreAddedAsInstances) {
    auto& registry = Engine::StateMachineBehaviourRegistry::Global();
    registry.Register<Counting>("Counting");
    auto shared = std::make_shared<Other>();
    registry.RegisterInstance("Shared", shared);
    auto controller = Controller(R"({"layers": [{"states": [
        {"name": "a", "behaviours": ["Counting", "Shared"]}, {"name": "b", "behaviours": ["Counting", "Missing"]}]}]})");

    // The missing name passed the controller's parsing. It is reported when the controller is set
    // on an animator, and state b still receives its other behaviour.
    Engine::LogCapture capture;
    animator->SetController(controller);
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Error),
              (std::vector<std::string>{
                  "Animator 'hero': no state behaviour is registered as 'Missing' (state 'b' of test.json)"}));
    // A factory makes one behaviour per state and animator; an instance is shared.
    auto* second = Engine::GameObject::Create("other")->AddComponent<Animator>(controller);
    // One from state a and one from state b, since the factory runs for each place that names it.
    ASSERT_EQ(animator->GetBehaviours<Counting>().size(), 2u);
    EXPECT_NE(animator->GetBehaviours<Counting>()[0], second->GetBehaviours<Counting>()[0]);
    EXPECT_EQ(animator->GetBehaviour<Other>(), shared.get());
    EXPECT_EQ(second->GetBehaviour<Other>(), shared.get());

    // Instances added by callers survive a controller change and join by state name.
    auto added = std::make_shared<Counting>();
    EXPECT_TRUE(animator->AddBehaviourInstance("b", added));
    EXPECT_FALSE(animator->AddBehaviourInstance("nowhere", std::make_shared<Counting>()));
    // Setting the controller again leaves two factory-made behaviours, plus the instance added to
    // b, which makes three. The one refused for the unknown state is not counted.
    animator->SetController(controller);
    EXPECT_EQ(animator->GetBehaviours<Counting>().size(), 3u);
    // Play comes before the first update, so the machine starts in b and never passes through a.
    animator->Play("b");
    animator->Update(0.0f);
    EXPECT_EQ(added->enters, 1);
    EXPECT_EQ(animator->GetBehaviours<Counting>()[0]->enters, 0);  // state a never entered
    registry.Unregister("Counting");
    registry.Unregister("Shared");
}

TEST_F(AnimFixture, BadParameterUseWarnsOnceAndChangesNothing) {
    Use(Controller(R"({"parameters": [{"name": "go", "type": "trigger"}, {"name": "n", "type": "int", "default": 3}],
                       "layers": [{"states": [{"name": "a"}]}]})"));
    Engine::LogCapture capture;
    animator->SetInteger("nope", 1);
    // Repeats the same mistake on purpose: the list below holds one warning for both calls.
    animator->SetInteger("nope", 1);
    animator->SetBool("n", true);
    // Reaches the same parameter by hash. The wrongly typed SetBool above did not stop it from
    // being used as an int.
    animator->SetInteger(Animator::StringToHash("n"), 7);
    EXPECT_EQ(animator->GetInteger("n"), 7);
    EXPECT_EQ(capture.Messages(Engine::LogLevel::Warning),
              (std::vector<std::string>{"Animator 'hero': SetInteger: parameter 'nope' does not exist",
                                        "Animator 'hero': SetBool: parameter 'n' is a int, not a bool"}));
    // Reading a trigger as a bool tells whether it is pending, and unlike SetBool on an int it
    // raises no warning.
    EXPECT_FALSE(animator->GetBool("go"));
    animator->SetTrigger(Animator::StringToHash("go"));
    EXPECT_TRUE(animator->GetBool("go"));
}

TEST_F(AnimFixture, ThrowingBehaviourIsLoggedAndTheMachineCarriesOn) {
    Use(Controller(R"({"parameters": [{"name": "go", "type": "trigger"}],
                       "layers": [{"states": [{"name": "a"}, {"name": "b"}],
                         "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "go", "mode": "If"}]}]}]})"));
    // The recorder logs the hook before it runs this action, so exit:a is recorded even though the
    // action throws.
    On("a").onExit = [](Animator&) { throw std::runtime_error("boom"); };
    Engine::LogCapture capture;
    // Enters state a. Step clears the events each time, so this entry does not show up in the list
    // checked below.
    Step();
    animator->SetTrigger("go");
    // The exception does not stop the switch to b. No update event is expected in a step that
    // changes state.
    EXPECT_EQ(Step(0.1f), (Log{"exit:a", "enter:b"}));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "Animator 'hero': OnStateExit of state 'a' failed: boom"));
}
