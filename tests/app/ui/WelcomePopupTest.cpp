/*
 * Runs the headless application and follows the welcome pop-up from boot to its destruction. A
 * hook in the LateUpdate phase watches the panel: once it is shown, the hook finds the button on
 * screen and schedules a tap there, and while the panel hides, it counts the frames. The hook and
 * the event handlers leave their times and counts in locals of the test. Most checks wait until
 * Run() has returned and then compare these notes with the order and length the hide must have.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/boot/CoreLoader.h"
#include "framework/ui/MessageBoards.h"
#include "framework/ui/UIManager.h"
#include "tests/support/TempDir.h"

namespace {

namespace MB = Movra::Modules::Core::UI::MessageBoards;
using Movra::UI::UIPanel;

// The headless program in process: boot, the welcome pop-up, and a scripted
// tap on its button at the spot the layout put it.
TEST(WelcomePopup, ShowsAfterBootAndATapOnItsButtonHidesItThroughItsAnimation) {
    TestSupport::TempDir dir;
    App::AppOptions options;
    options.headless = true;
    options.seconds = 4.0;
    options.dataDir = (dir.Path() / "data").string();
    options.assetsDir = (TestSupport::SourceDir() / "assets").string();
    Engine::LogCapture log;
    App::Application app(options);
    Engine::FrameLoop* loop = Engine::FrameLoop::Current();
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(app.AppContainer(), nullptr);
    auto manager = app.AppContainer()->Resolve<Movra::UI::UIManager>();
    ASSERT_NE(manager, nullptr);
    const std::string id = manager->GetGuidByPanelType<MB::ConfirmPopupPanel>();
    ASSERT_EQ(id.size(), 32u);

    // A time of -1 means the moment never came, which the checks after the run can tell from a
    // real time.
    double bootAt = -1, shownAt = -1, tapAt = -1, hidingAt = -1, hiddenAt = -1;
    int hidingFrames = 0, unregisteredWhileHiding = 0;
    auto boot = Movra::Modules::Core::Loading::CoreLoader::OnBootCompleted().Add(
        [&] { bootAt = Engine::Time::unscaledTime; });
    // This notes the time of any panel's hide; the event list checked at the end has the pop-up's
    // as the only one.
    manager->EventPanelHide.Add([&](UIPanel*) { hiddenAt = Engine::Time::unscaledTime; }).Release();
    // The reference turns empty when the panel is destroyed, which is how the test sees afterwards
    // that the instance is gone.
    Engine::Ref<MB::ConfirmPopupPanel> popup;
    Engine::Ref<Engine::UI::Button> hitButton;
    // Kept outside the hook because the tap comes 0.2 s after the frame that schedules it.
    std::unique_ptr<Engine::Input::ScriptedTouches> touches;
    auto hook = loop->AddHook(Engine::FramePhase::LateUpdate, [&] {
        auto* shown = manager->TryGetPanel<MB::ConfirmPopupPanel>(id);
        // Done once, since popup is set inside, and only in the Show state: being registered with
        // the manager is not enough.
        if (!popup && shown && shown->State == UIPanel::PanelState::Show) {
            popup = shown;
            shownAt = Engine::Time::unscaledTime;
            // Where the button is on screen, and what a touch there would hit first.
            Engine::UI::Button* button = shown->m_button.Get();
            ASSERT_NE(button, nullptr);
            (void)Engine::UI::RaycastAll(Engine::Vector2(0.0f));  // lays out
            // Read after the raycast, or the rectangle could date from before the layout.
            const Engine::Rect r = button->GetGameObject()->GetComponent<Engine::UI::RectTransform>()->ScreenRect();
            const Engine::Vector2 centre(r.x + r.width / 2, r.y + r.height / 2);
            // The loop stops after its first pass, so only the front hit counts. That may be a
            // child of the button, so the search goes up through the parents.
            for (const auto& hit : Engine::UI::RaycastAll(centre)) {
                if (auto* b = hit.gameObject->GetComponentInParent<Engine::UI::Button>()) hitButton = b;
                break;
            }
            touches = std::make_unique<Engine::Input::ScriptedTouches>(*loop);
            touches->Tap(0.2, centre);
            tapAt = Engine::Time::unscaledTime + 0.2;
        }
        if (popup && popup->State == UIPanel::PanelState::Hiding) {
            if (hidingAt < 0) hidingAt = Engine::Time::unscaledTime;
            ++hidingFrames;
            if (!manager->TryGetPanel(id)) ++unregisteredWhileHiding;
        }
    });

    EXPECT_EQ(app.Run(), 0);
    // Both callbacks refer to locals of this test, so they are taken off before those go out of
    // scope.
    loop->RemoveHook(hook);
    Movra::Modules::Core::Loading::CoreLoader::OnBootCompleted().Remove(boot);

    ASSERT_GE(bootAt, 0.0) << "the boot never completed";
    ASSERT_GT(shownAt, bootAt) << "the pop-up was not shown after boot";
    EXPECT_EQ(hitButton.Get(), popup ? popup->m_button.Get() : nullptr) << "a touch on the button reaches another object";
    int confirmed = 0;
    for (const auto& m : log.Messages(Engine::LogLevel::Info)) confirmed += m.starts_with("Welcome pop-up confirmed") ? 1 : 0;
    EXPECT_EQ(confirmed, 1) << "the button's action did not run once";
    ASSERT_GT(hidingAt, 0.0) << "the tap did not start the hide";
    // The small tolerance absorbs rounding: for a tap at 1.2 s the hide may begin at 1.199999 s,
    // but no earlier.
    EXPECT_GE(hidingAt, tapAt - 1e-6);
    ASSERT_GT(hiddenAt, 0.0) << "the hide never completed";
    // The card scales out over 0.3 s before the panel counts as hidden.
    EXPECT_GE(hiddenAt - hidingAt, 0.3 - 1e-6);
    // At 60 frames a second, 0.3 s is 18 frames.
    EXPECT_GE(hidingFrames, 18);
    EXPECT_EQ(unregisteredWhileHiding, 0) << "unregistered before the hide animation ended";
    EXPECT_EQ(manager->TryGetPanel(id), nullptr) << "still registered after its hide";
    EXPECT_FALSE(popup) << "the hidden instance was not destroyed";
    // The menu and its coin counter opened behind the pop-up (their layers are the ones left).
    EXPECT_EQ(manager->FindLayer(5), nullptr) << "the pop-up's emptied layer (order 5) stayed";
    // The whole list is compared, so an extra event or another order fails: coins, pop-up, menu,
    // then the one hide.
    EXPECT_EQ(app.Report().Json()["panel_events"],
              (nlohmann::json{"shown UI.Panels.CustomCoinsPanel",
                              "shown Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel",
                              "shown Game.UI.Panels.Menu.CustomMenuPanel",
                              "hidden Movra.Modules.Core.UI.MessageBoards.ConfirmPopupPanel"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << (log.Count(Engine::LogLevel::Error) ? log.Messages(Engine::LogLevel::Error).front() : "");
}

}  // namespace
