/*
 * Checks how raw pointer input becomes per-frame touches, and how the screen description is
 * corrected and announced. Events arrive from a timed script, from direct calls or from SDL
 * events, and a frame of the loop turns what has arrived into touches with a phase and a position.
 * The fixture resets the input state and fixes the clock at 60 frames a second and the screen at
 * 540 x 960, so results can be written as exact numbers. An event must be queued before the
 * RunFrame call that is meant to report it.
 */
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedTouches.h"

namespace Input = Engine::Input;
using Engine::Vector2;
using Input::TouchPhase;

namespace {

double F(int frame) { return frame / 60.0; }  // the time frame `frame` reads at 60 fps

struct TouchFixture : ::testing::Test {
    Engine::FrameLoop loop{std::make_unique<Engine::SimulatedClock>(60.0)};
    // Input keeps its state in globals, so it is reset before it is attached to this test's own
    // loop. The screen height matters to the SDL test, where y is flipped against 960.
    TouchFixture() {
        Input::Reset();
        Input::Install(loop);
        Engine::Screen::SetTestOverride({540, 960, {}, 160.0f, Engine::ScreenOrientation::Portrait});
    }
    ~TouchFixture() override { Engine::Screen::ClearTestOverride(); }
};

// "fingerId:Phase@x,y" for each touch of the frame, joined by spaces.
std::string Frame() {
    std::string out;
    for (int i = 0; i < Input::touchCount; ++i) {
        const Input::Touch t = Input::GetTouch(i);
        if (!out.empty()) out += ' ';
        out += std::to_string(t.fingerId) + ":" + Input::ToString(t.phase) + "@" +
               std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y));
    }
    return out;
}

struct ScriptCase {
    const char* name;
    void (*script)(Input::ScriptedTouches&);
    std::vector<std::string> frames;  // what each frame from frame 1 on reports
};

class ScriptedPhases : public TouchFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedPhases, FrameByFrame) {
    Input::ScriptedTouches script(loop);
    GetParam().script(script);
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        // The first RunFrame is frame 1, so entry i of the list belongs to frame i + 1.
        loop.RunFrame();
        EXPECT_EQ(Frame(), GetParam().frames[i]) << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Touches, ScriptedPhases,
    ::testing::Values(
        ScriptCase{"PressMoveRelease",
                   [](Input::ScriptedTouches& s) {
                       // Events fall on frames 1, 3 and 5. The frames between repeat the last
                       // position as Stationary, and the touch is still listed in its Ended frame
                       // and gone in the next.
                       s.Press(F(1), 0, {100, 100}).Move(F(3), 0, {120, 100}).Release(F(5), 0);
                   },
                   {"0:Began@100,100", "0:Stationary@100,100", "0:Moved@120,100", "0:Stationary@120,100",
                    "0:Ended@120,100", ""}},
        // Pressed and released between two frames: both phases are still seen.
        ScriptCase{"TapWithinOneFrame", [](Input::ScriptedTouches& s) { s.Tap(F(1), {50, 60}, 0.0); },
                   {"0:Began@50,60", "0:Ended@50,60", ""}},
        // A move in the press frame waits one frame so Began reports the press point.
        ScriptCase{"MoveInPressFrame",
                   [](Input::ScriptedTouches& s) { s.Press(F(1), 0, {10, 10}).Move(F(1), 0, {30, 10}); },
                   {"0:Began@10,10", "0:Moved@30,10", "0:Stationary@30,10"}},
        ScriptCase{"MoveOnReleaseFrame",
                   [](Input::ScriptedTouches& s) {
                       // A touch has one phase per frame: Ended wins, and the move still shows in
                       // its position.
                       s.Press(F(1), 0, {10, 10}).Move(F(2), 0, {40, 10}).Release(F(2), 0);
                   },
                   {"0:Began@10,10", "0:Ended@40,10", ""}},
        ScriptCase{"Cancel",
                   [](Input::ScriptedTouches& s) { s.Press(F(1), 0, {5, 5}).Cancel(F(2), 0).Release(F(3), 0); },
                   {"0:Began@5,5", "0:Canceled@5,5", "", ""}},
        // A glide reports interpolated positions every frame until it arrives.
        ScriptCase{"Glide",
                   [](Input::ScriptedTouches& s) {
                       // The last argument is how long the glide takes, not when it ends: starting
                       // at frame 2 and lasting 3 frames, it covers 10 pixels a frame and arrives
                       // at frame 5.
                       s.Press(F(1), 0, {0, 0}).Move(F(2), 0, {30, 0}, F(3)).Release(F(6), 0);
                   },
                   {"0:Began@0,0", "0:Stationary@0,0", "0:Moved@10,0", "0:Moved@20,0", "0:Moved@30,0",
                    "0:Ended@30,0"}},
        // Touches are listed in the order they began; a finger id is reused only
        // once its finger is gone, and a finger moving up to index 0 keeps its phase.
        ScriptCase{"TwoFingers",
                   [](Input::ScriptedTouches& s) {
                       // Pointers 7, 8 and 9 are given finger ids counted from 0. Pointer 7 holds
                       // id 0 through its Ended frame, so pointer 9 can get 0 again in frame 5,
                       // yet it is listed after id 1, which began earlier.
                       s.Press(F(1), 7, {1, 1}).Press(F(2), 8, {2, 2}).Release(F(3), 7).Press(F(5), 9, {3, 3});
                   },
                   {"0:Began@1,1", "0:Stationary@1,1 1:Began@2,2", "0:Ended@1,1 1:Stationary@2,2",
                    "1:Stationary@2,2", "1:Stationary@2,2 0:Began@3,3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchFixture, DeltaPositionAndSimulatedMouseFollowTheFirstTouch) {
    Input::ScriptedTouches script(loop);
    script.Press(F(1), 0, {100, 200}).Move(F(2), 0, {110, 190}).Release(F(3), 0);
    loop.RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, Vector2(100, 200));
    loop.RunFrame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaTime, 1.0f / 60.0f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, Vector2(110, 190));
    loop.RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // With the simulation off, a touch no longer moves the mouse or presses its button, and the
    // position reads as zero even though a touch is down.
    Input::SetSimulateMouseWithTouches(false);
    script.Press(F(4), 0, {300, 300});
    loop.RunFrame();
    EXPECT_EQ(Input::touchCount, 1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, Vector2(0, 0));
}

TEST_F(TouchFixture, BadReadsAndBadPositionsAreRejectedSafely) {
    Engine::LogCapture log;
    // A read out of range logs an error and returns a touch with id -1 and phase Canceled, so
    // callers get a value they can tell from a real one.
    const Input::Touch none = Input::GetTouch(0);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Input.GetTouch: index 0 out of range (touchCount 0)"));
    EXPECT_FALSE(Input::GetMouseButton(7));

    Input::PointerDown({99, 1}, {std::numeric_limits<float>::quiet_NaN(), 0});
    loop.RunFrame();
    EXPECT_EQ(Input::touchCount, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Input: dropped a pointer event with a non-finite position"));

    // Two more presses than the limit, each under its own finger number so that none counts as a
    // repeat; the count stops at the limit.
    for (int i = 0; i < Input::kMaxTouches + 2; ++i) Input::PointerDown({99, i}, {1, 1});
    loop.RunFrame();
    EXPECT_EQ(Input::touchCount, Input::kMaxTouches);
}

SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    // The braces start the event from zeros before the fields the test needs are filled in.
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(TouchFixture, SdlFingersAndTheMouseBecomeTouchesWithABottomLeftOrigin) {
    // Finger coordinates are 0..1 from the top-left of the window.
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 3, 11, 0.25f, 0.25f));
    // SDL's own mouse copy of that finger must not count twice.
    Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 135, 240));
    loop.RunFrame();
    // x = 0.25 * 540 = 135. SDL measures y from the top and touches from the bottom, so y = (1 -
    // 0.25) * 960 = 720.
    EXPECT_EQ(Frame(), "0:Began@135,720");

    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 3, 11, 0.5f, 0.25f));
    loop.RunFrame();
    EXPECT_EQ(Frame(), "0:Ended@270,720");
    loop.RunFrame();
    EXPECT_EQ(Frame(), "");

    // The mouse acts as one finger; window y 20 is 940 pixels up from the bottom.
    Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 10, 20));
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.0f, 0.0f));  // SDL's touch copy
    loop.RunFrame();
    EXPECT_EQ(Frame(), "0:Began@10,940");
    EXPECT_TRUE(Input::MousePresent());

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // The which field is left at 0, so this counts as a real mouse rather than SDL's copy of a
    // finger.
    motion.motion.x = 30;
    motion.motion.y = 20;
    Input::HandleSdlEvent(motion);
    loop.RunFrame();
    EXPECT_EQ(Frame(), "0:Moved@30,940");

    // Losing focus cancels what is held.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleSdlEvent(focus);
    loop.RunFrame();
    EXPECT_EQ(Frame(), "0:Canceled@30,940");
}

TEST(Screen, BadValuesFallBackAndChangesAreAnnounced) {
    Engine::LogCapture log;
    int changes = 0;
    // The callback refers to a local variable, so it is removed at the end, before that variable
    // goes away.
    auto handle = Engine::Screen::Changed().Add([&] { ++changes; });

    Engine::Screen::SetTestOverride({1080, 2400, Engine::Rect(0, 0, 1080, 2320), 420.0f, Engine::ScreenOrientation::Portrait});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Engine::Screen::SafeArea(), Engine::Rect(0, 0, 1080, 2320));
    Engine::Screen::SetTestOverride({1080, 2400, Engine::Rect(0, 0, 1080, 2320), 400.0f, Engine::ScreenOrientation::Portrait});
    EXPECT_EQ(changes, 1);  // dpi alone changes no layout

    // A safe area poking out of the screen is clipped; an empty one is the whole screen.
    Engine::Screen::SetTestOverride({1000, 2000, Engine::Rect(-10, 100, 2000, 1950), 0.0f, Engine::ScreenOrientation::Portrait});
    // x runs from -10 to 1990 and is cut to 0 to 1000; y runs from 100 to 2050 and is cut to 100
    // to 2000, a height of 1900.
    EXPECT_EQ(Engine::Screen::SafeArea(), Engine::Rect(0, 100, 1000, 1900));
    // The override gave a dpi of 0, which is replaced by 160.
    EXPECT_FLOAT_EQ(Engine::Screen::Dpi(), 160.0f);
    Engine::Screen::SetTestOverride({800, 600, {}, 160.0f, Engine::ScreenOrientation::LandscapeLeft});
    EXPECT_EQ(Engine::Screen::SafeArea(), Engine::Rect(0, 0, 800, 600));

    Engine::Screen::SetTestOverride({0, -5, {}, 160.0f, Engine::ScreenOrientation::Portrait});
    EXPECT_EQ(Engine::Screen::Width(), 540);
    EXPECT_EQ(Engine::Screen::Height(), 960);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Screen: invalid size 0x-5, using 540x960"));

    Engine::Screen::ClearTestOverride();
    Engine::Screen::Changed().Remove(handle);
}

}  // namespace
