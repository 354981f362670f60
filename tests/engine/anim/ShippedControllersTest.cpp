#include <filesystem>

#include "engine/anim/PropertyBinder.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/TempDir.h"

using namespace AnimTest;
using Engine::Animator;

namespace {

// The properties the UI layer's panel root exposes to the shipped clips.
struct PanelTarget : Engine::Component {
    // The starting values lie outside what the tests expect from the clips. A property that was
    // never written therefore fails its check and cannot pass by chance.
    float alpha = -1, scale = -1, offsetX = -9, offsetY = -9;
    // Must equal the name used for the binders below, although the struct itself is called
    // something else.
    std::string TypeName() const override { return "UIPanelAnimatorTarget"; }
};

// Resolves against the source tree, so the real assets are tested wherever the test program is run
// from.
std::string Asset(const std::string& relative) { return (TestSupport::SourceDir() / relative).string(); }

struct PanelFixture : TestSupport::SceneFixture {
    Engine::GameObject* object = Engine::GameObject::Create("panel");
    PanelTarget* target = object->AddComponent<PanelTarget>();
    Animator* animator = object->AddComponent<Animator>();

    PanelFixture() {
        auto& r = Engine::PropertyBinderRegistry::Global();
        // Each binder has a setter and leaves the getter empty. The cast relies on the component
        // being a PanelTarget, which holds here because that type is the one reporting this name.
        r.Register("UIPanelAnimatorTarget", "alpha", {[](Engine::Component& c, float v) { static_cast<PanelTarget&>(c).alpha = v; }, {}});
        r.Register("UIPanelAnimatorTarget", "scale", {[](Engine::Component& c, float v) { static_cast<PanelTarget&>(c).scale = v; }, {}});
        r.Register("UIPanelAnimatorTarget", "offset_x", {[](Engine::Component& c, float v) { static_cast<PanelTarget&>(c).offsetX = v; }, {}});
        r.Register("UIPanelAnimatorTarget", "offset_y", {[](Engine::Component& c, float v) { static_cast<PanelTarget&>(c).offsetY = v; }, {}});
    }
    // The registry is shared by the whole process, so the four bindings are removed for the tests
    // that follow.
    ~PanelFixture() override {
        for (const char* p : {"alpha", "scale", "offset_x", "offset_y"})
            Engine::PropertyBinderRegistry::Global().Unregister("UIPanelAnimatorTarget", p);
    }
    void Load(const std::string& name) {
        auto loaded = Engine::LoadAnimatorController(Asset("assets/controllers/" + name));
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        animator->SetController(loaded.controller);
    }
    // What the panel animator does to play one direction.
    void Play(bool show, bool instant, bool useScale, int h, int v) {
        // At speed 0 no clip time passes, so an instant change has to come from the controller's
        // transitions and not from playing a clip quickly.
        animator->speed = instant ? 0.0f : 1.0f;
        animator->SetBool("use_instance", instant);
        animator->SetInteger("horizontal_align", h);
        animator->SetInteger("vertical_align", v);
        animator->SetBool("use_scale", useScale);
        // Clears the opposite trigger, which could still be pending from an earlier call and would
        // send the panel the other way.
        animator->ResetTrigger(show ? "play_hide" : "play_show");
        animator->SetTrigger(show ? "play_show" : "play_hide");
    }
    // Evaluations at 60 fps until the state is reached; answers the seconds it took, or -1.
    float RunUntil(const char* state, int maxFrames = 600) {
        // Updates before it checks, so the shortest possible answer is one frame, 1/60 s. The
        // count is of real frames, and the animator's speed does not scale it.
        for (int i = 1; i <= maxFrames; ++i) {
            animator->Update(1.0f / 60.0f);
            if (animator->GetCurrentStateInfo(0).IsName(state)) return static_cast<float>(i) / 60.0f;
        }
        return -1.0f;
    }
};

}  // namespace

TEST(ShippedAnimationAssets, EveryControllerAndClipLoads) {
    int count = 0;
    for (const char* folder : {"assets/controllers", "assets/clips"}) {
        for (const auto& entry : std::filesystem::directory_iterator(Asset(folder))) {
            // Other files may sit in the folders without being parsed or counted.
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            ++count;
            if (std::string(folder) == "assets/controllers") {
                auto r = Engine::LoadAnimatorController(entry.path().string());
                EXPECT_TRUE(r.Ok()) << r.error;
            } else {
                auto r = Engine::LoadAnimationClip(entry.path().string());
                EXPECT_TRUE(r.Ok()) << r.error;
            }
        }
    }
    // Without a minimum count the test would pass on empty folders, having loaded nothing.
    EXPECT_GT(count, 2);
}

TEST_F(PanelFixture, UiPanelControllerKeepsThePanelContract) {
    Load("ui_panel.json");
    const auto& c = *animator->Controller();
    using T = Engine::AnimatorParameterType;
    for (auto [name, type] : {std::pair{"use_instance", T::Bool}, std::pair{"use_scale", T::Bool},
                              std::pair{"horizontal_align", T::Int}, std::pair{"vertical_align", T::Int},
                              std::pair{"play_show", T::Trigger}, std::pair{"play_hide", T::Trigger}}) {
        // A missing parameter gives a negative index. The assertion stops the test before that
        // index is converted to size_t and used. The type matters as much as the name, because
        // setting a parameter as the wrong type only logs a warning.
        int i = c.FindParameter(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(c.parameters[static_cast<size_t>(i)].type, type) << name;
    }
    EXPECT_GE(c.FindState(0, "ui_panel_anim_show"), 0);
    EXPECT_GE(c.FindState(0, "ui_panel_anim_hide"), 0);

    // Instantiation advances by zero time: hidden at once, neither shown nor hidden yet.
    animator->Update(0.0f);
    // The field started at -1, so 0 shows that the zero step applied a pose.
    EXPECT_EQ(target->alpha, 0.0f);
    EXPECT_FALSE(animator->GetCurrentStateInfo(0).IsName("ui_panel_anim_show"));
    EXPECT_FALSE(animator->GetCurrentStateInfo(0).IsName("ui_panel_anim_hide"));
}

TEST_F(PanelFixture, UiPanelSlidesScalesOrFadesByItsParameters) {
    struct Case {
        const char* what;
        bool useScale;
        int h, v;
        float midScale, midX, midY;  // signs expected halfway through the show
    };
    // An h of 1 or 2 slides from the left or right, and a v of 1 or 2 from the top or bottom. The
    // rows also fix the priorities: scale wins over both alignments (1, 2 gives no offset), and
    // horizontal wins over vertical (2, 1 moves x alone). An h of 7 matches no direction and falls
    // back to a plain fade.
    const Case cases[] = {
        {"fade", false, 0, 0, 1, 0, 0},     {"scale", true, 1, 2, 0.85f, 0, 0}, {"left", false, 1, 0, 1, -0.5f, 0},
        {"right", false, 2, 1, 1, 0.5f, 0}, {"top", false, 0, 1, 1, 0, 0.5f},   {"bottom", false, 0, 2, 1, 0, -0.5f},
        {"out of range fades", false, 7, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Installs a freshly loaded controller for each case, so no state or trigger carries over
        // from the one before.
        Load("ui_panel.json");
        animator->Update(0.0f);
        Play(true, false, c.useScale, c.h, c.v);
        // The first update starts the show and the other nine advance it by 9/60 = 0.15 s. An
        // alpha of about 0.5 there means a show of about 0.3 s.
        for (int i = 0; i < 10; ++i) animator->Update(1.0f / 60.0f);  // 0.15 s after the state changed
        EXPECT_NEAR(target->alpha, 0.5f, 0.03f);
        EXPECT_NEAR(target->scale, c.midScale, 0.01f);
        EXPECT_NEAR(target->offsetX, c.midX, 0.03f);
        EXPECT_NEAR(target->offsetY, c.midY, 0.03f);
        // Counts from the midpoint, so about 0.15 s should remain of the show.
        float shown = RunUntil("ui_panel_anim_show");
        EXPECT_NEAR(shown, 0.15f, 0.04f);
        EXPECT_EQ(target->alpha, 1.0f);
        EXPECT_EQ(target->offsetX, 0.0f);

        Play(false, false, c.useScale, c.h, c.v);
        // Counts from the trigger, so it covers the whole hide of roughly 0.3 s plus a frame for
        // starting it.
        EXPECT_NEAR(RunUntil("ui_panel_anim_hide"), 0.32f, 0.04f);
        EXPECT_EQ(target->alpha, 0.0f);
    }
}

TEST_F(PanelFixture, InstantShowAndHideReachTheEndStatesAtSpeedZero) {
    Load("ui_panel.json");
    animator->Update(0.0f);
    Play(true, true, true, 1, 1);
    // With a limit of one frame, the end state has to be reached within a single update even
    // though time stands still. A miss would return -1.
    EXPECT_EQ(RunUntil("ui_panel_anim_show", 1), 1.0f / 60.0f);
    EXPECT_EQ(target->alpha, 1.0f);
    Play(false, true, false, 0, 0);
    EXPECT_EQ(RunUntil("ui_panel_anim_hide", 1), 1.0f / 60.0f);
    EXPECT_EQ(target->alpha, 0.0f);
}

TEST_F(PanelFixture, SplashShowsForItsScreenTimeAndRestsInDefault) {
    Load("splash.json");
    // The splash is expected to last about 1 s at speed 1, so a speed of 0.4 stretches it to 2.5
    // s.
    animator->speed = 1.0f / 2.5f;  // screen time 2.5 s
    animator->SetTrigger("show");
    EXPECT_FALSE(animator->GetCurrentStateInfo(0).IsName("default"));  // a waiting routine must not end at once
    float first = RunUntil("splash_show");
    // RunUntil starts counting again from where the first call stopped, so the two results add up
    // to the total time.
    float rested = RunUntil("default");
    // Allows two frames for entering and leaving states, give or take one and a half, which
    // accepts about 2.508 to 2.558 s.
    EXPECT_NEAR(first + rested, 2.5f + 2.0f / 60.0f, 1.5f / 60.0f);
    EXPECT_EQ(target->alpha, 0.0f);
}
