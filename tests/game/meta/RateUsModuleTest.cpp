/*
 * Runs the whole application with the rate-us module requested at start and works its panel by
 * scripted touches. A LateUpdate hook waits until the panel is in its Show state, remembers it and
 * schedules one tap, while app.Run() drives the frames; the checks after Run read what the hook
 * and the event listeners left in the captured locals. The headless test does this for both
 * controls and then shows the module again by running frames by hand. The window test taps the
 * close button only and needs a display and a picture directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/modules/ModulesController.h"
#include "framework/ui/UIManager.h"
#include "game/meta/RateUsModule.h"
#include "tests/support/TempDir.h"

namespace {

using Game::Meta::RateUs::RateUsModule;
using Game::Meta::RateUs::RateUsPanel;
using Movra::UI::UIPanel;

// Returns the screen point a tap should aim at. The raycast result is dropped: the call is made
// for its layout, so it has to come before ScreenRect is read. A rect with x 100 and width 40
// gives x 120. The button must not be null.
Engine::Vector2 CentreOf(Engine::UI::Button* button) {
    (void)Engine::UI::RaycastAll(Engine::Vector2(0.0f));  // lays out
    const Engine::Rect r = button->GetGameObject()->GetComponent<Engine::UI::RectTransform>()->ScreenRect();
    return Engine::Vector2(r.x + r.width / 2, r.y + r.height / 2);
}

// The headless program shows the module after boot (--show-module); a
// scripted tap on a control hides the module, its panel goes through its
// hide and the module, unloaded on hide, leaves the registry; a second show
// loads it again.
class RateUsInApp : public ::testing::TestWithParam<std::string> {};

TEST_P(RateUsInApp, ATapOnAControlHidesAndUnloadsTheModule) {
    // The parameter does two jobs: it picks the button here and completes the expected log line
    // further down.
    const bool close = GetParam() == "closed";
    TestSupport::TempDir dir;
    App::AppOptions options;
    options.headless = true;
    // The checks come after Run returns, so boot, show, the tap 0.2 s later and the hide all have
    // to fit in this time.
    options.seconds = 5.0;
    options.dataDir = (dir.Path() / "data").string();
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();
    options.showModule = RateUsModule::Name;
    // Created before the application, so errors logged during its construction count in the
    // zero-error check too.
    Engine::LogCapture log;
    App::Application app(options);
    Engine::FrameLoop* loop = Engine::FrameLoop::Current();
    ASSERT_NE(loop, nullptr);
    auto modules = app.AppContainer()->Resolve<Movra::Modules::ModulesController>();
    auto manager = app.AppContainer()->Resolve<Movra::UI::UIManager>();

    // These references are read after the run, when their objects should be gone; they are
    // expected to turn empty then, where a raw pointer would dangle.
    Engine::Ref<RateUsPanel> panel;
    Engine::Ref<RateUsModule> module;
    Engine::Ref<Engine::UI::Button> hit;
    std::unique_ptr<Engine::Input::ScriptedTouches> touches;
    // -1 means "did not happen": a panel that never showed or never hid fails the comparisons
    // after the run.
    double tapAt = -1, hiddenAt = -1;
    std::vector<std::string> moduleEvents;
    modules->OnModuleShowEvent.Add([&](Movra::Modules::Module* m) { moduleEvents.push_back("show " + m->ClassName()); }).Release();
    modules->OnModuleHideEvent.Add([&](Movra::Modules::Module* m) { moduleEvents.push_back("hide " + m->ClassName()); }).Release();
    manager->EventPanelHide.Add([&](UIPanel* p) {
        // The event reports panels of other types as well, so the cast keeps their hides from
        // setting the time.
        if (dynamic_cast<RateUsPanel*>(p)) hiddenAt = Engine::Time::unscaledTime;
    }).Release();
    auto hook = loop->AddHook(Engine::FramePhase::LateUpdate, [&] {
        auto* shown = manager->TryGetPanel<RateUsPanel>();
        // Once the panel is stored, later frames return here, so a single tap is scheduled.
        if (panel || !shown || shown->State != UIPanel::PanelState::Show) return;
        panel = shown;
        module = shown->GetModule();
        Engine::UI::Button* target = close ? shown->m_closeButton.Get() : shown->m_rateButton.Get();
        ASSERT_NE(target, nullptr);
        const Engine::Vector2 centre = CentreOf(target);
        // Looks at the first hit alone. It may be a child of the button, hence the search through
        // the parents; if it belongs to no button, hit stays empty and the check below fails.
        for (const auto& h : Engine::UI::RaycastAll(centre)) {
            if (auto* b = h.gameObject->GetComponentInParent<Engine::UI::Button>()) hit = b;
            break;
        }
        EXPECT_EQ(hit.Get(), target) << "a touch on the control reaches another object";
        // Owned outside the hook, so the scheduled tap outlives this call.
        touches = std::make_unique<Engine::Input::ScriptedTouches>(*loop);
        touches->Tap(0.2, centre);
        tapAt = Engine::Time::unscaledTime + 0.2;
    });
    EXPECT_EQ(app.Run(), 0);
    // Removed before the second show, whose panel would otherwise match the hook's test again and
    // be tapped as well.
    loop->RemoveHook(hook);

    ASSERT_GT(tapAt, 0.0) << "the rate-us panel never showed";
    EXPECT_TRUE(module == nullptr) << "the module was not unloaded on hide";
    ASSERT_GT(hiddenAt, tapAt) << "the panel never finished its hide";
    EXPECT_FALSE(panel) << "the hidden panel was not destroyed";
    // The main module (the game core) is shown by the boot first.
    EXPECT_EQ(moduleEvents,
              (std::vector<std::string>{"show GameCoreModule", "show RateUsModule", "hide RateUsModule"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Rate us: the player " + GetParam()));
    EXPECT_EQ(modules->Container().TryGetModule(RateUsModule::Name), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    // The count gives just a number; this adds the text of each error to the report.
    for (const auto& m : log.Messages(Engine::LogLevel::Error)) ADD_FAILURE() << m;

    // Shown again: loaded again from its template.
    auto again = modules->TryShowModule(RateUsModule::Name);
    ASSERT_NE(again, nullptr);
    // Run has returned, so the frames are driven from here, at most 120, stopping as soon as the
    // show completes.
    for (int i = 0; i < 120 && !again->IsCompleted(); ++i) loop->RunFrame();
    ASSERT_TRUE(again->IsCompleted());
    auto* reloaded = modules->Container().TryGetModule(RateUsModule::Name);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsShowed.Value());
}

INSTANTIATE_TEST_SUITE_P(Controls, RateUsInApp, ::testing::Values("closed", "rated"));

// The same in a window: a picture with the panel up, a tap on its close
// control, a picture without it, both written to $RAGFLIP_SHOT_DIR. Asked for
// explicitly (the GL driver keeps memory the leak checker would report):
//   ASAN_OPTIONS=detect_leaks=0 RAGFLIP_SHOT_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1080x1920x24"
//       build/test/tests/game/meta/game_meta_tests --gtest_filter=RateUsInWindow.*
TEST(RateUsInWindow, ShownThenClosedByATap) {
    if (!std::getenv("DISPLAY") || !std::getenv("RAGFLIP_SHOT_DIR")) GTEST_SKIP() << "no display or no RAGFLIP_SHOT_DIR";
    TestSupport::TempDir dir;
    App::AppOptions options;
    options.seconds = 6.0;
    options.dataDir = (dir.Path() / "data").string();
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();
    options.showModule = RateUsModule::Name;
    const std::filesystem::path shots = std::getenv("RAGFLIP_SHOT_DIR");
    // The pictures lie on both sides of the tap, which comes no earlier than 3.0 + 0.1 = 3.1 s:
    // the first at 2.5 s, the second at 5.0 s, inside the 6 s run.
    options.screenshots = {{(shots / "rateus_shown.png").string(), 2.5}, {(shots / "rateus_closed.png").string(), 5.0}};
    App::Application app(options);
    Engine::FrameLoop* loop = Engine::FrameLoop::Current();
    auto manager = app.AppContainer()->Resolve<Movra::UI::UIManager>();
    std::unique_ptr<Engine::Input::ScriptedTouches> touches;
    Engine::Ref<RateUsPanel> panel;
    auto hook = loop->AddHook(Engine::FramePhase::LateUpdate, [&] {
        auto* shown = manager->TryGetPanel<RateUsPanel>();
        // Holding the tap back until 3.0 s leaves the panel up for the first picture.
        if (panel || !shown || shown->State != UIPanel::PanelState::Show || Engine::Time::realtimeSinceStartup < 3.0) return;
        panel = shown;
        touches = std::make_unique<Engine::Input::ScriptedTouches>(*loop);
        touches->Tap(0.1, CentreOf(shown->m_closeButton.Get()));
    });
    EXPECT_EQ(app.Run(), 0);
    loop->RemoveHook(hook);
    EXPECT_TRUE(std::filesystem::exists(shots / "rateus_shown.png"));
    EXPECT_TRUE(std::filesystem::exists(shots / "rateus_closed.png"));
    EXPECT_FALSE(panel) << "the panel was not closed by the tap";
}

}  // namespace
