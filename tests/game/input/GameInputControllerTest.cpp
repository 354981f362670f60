#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "engine/scene/Layers.h"
#include "engine/ui/EventSystem.h"
#include "game/input/GameInputController.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Game::Input::GameInputController;
using Game::Input::TouchData;
namespace In = Engine::Input;

double F(int frame) { return frame / 60.0; }  // the script time frame `frame` reads at 60 fps

std::string P(Vector2 p) { return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)); }
std::string P(Vector3 p) { return P(Vector2(p.x, p.y)); }
std::string T(const TouchData& t) { return P(t.position) + (t.wasOverUI ? ",UI" : ""); }

// The level scope's binding of the controller, ticked by the container on the
// fixture's frame loop, with every event written down frame by frame.
struct InputFixture : TestSupport::UiFixture {
    Engine::DI::Container container{"Level"};
    std::shared_ptr<GameInputController> input;
    In::ScriptedTouches script{loop};
    std::string frame;

    void Say(const std::string& what) { frame += (frame.empty() ? "" : " ") + what; }

    void Boot() {
        container.BindInterfacesAndSelfTo<GameInputController, Engine::DI::IInitializable, Engine::DI::ITickable>()
            .AsSingle();
        container.Build(&loop);
        input = container.Resolve<GameInputController>();
        input->OnTouchStarted.Add([this](TouchData t) { Say("Started(" + T(t) + ")"); });
        input->OnTouchHeld.Add([this](TouchData t) { Say("Held(" + T(t) + ")"); });
        input->OnTouchFinished.Add([this](TouchData t) { Say("Finished(" + T(t) + ")"); });
        input->OnTap.Add([this](Vector3 p) { Say("Tap(" + P(p) + ")"); });
        input->OnSwipeStarted.Add([this](TouchData, Vector3 a, Vector3 b) { Say("SwipeStarted(" + P(a) + ">" + P(b) + ")"); });
        input->OnSwipeInProgress.Add([this](TouchData, Vector3 a, Vector3 b) { Say("Swipe(" + P(a) + ">" + P(b) + ")"); });
        input->OnSwipeFinished.Add([this](TouchData, Vector3 a, Vector3 b) { Say("SwipeFinished(" + P(a) + ">" + P(b) + ")"); });
    }

    // Runs a frame and answers what it raised.
    std::string Frame() {
        frame.clear();
        loop.RunFrame();
        return frame;
    }

    // A button-sized image in the lower-left corner: pixels (0,0) to (200,200).
    Engine::UI::Image* Button() {
        Engine::UI::Canvas* canvas = MakeCanvas("Canvas", 0);
        return ImageAt("Button", canvas->GetGameObject(), {100, 100}, {200, 200});
    }
};

struct GestureCase {
    const char* name;
    void (*script)(In::ScriptedTouches&);
    std::vector<std::string> frames;  // what each frame from frame 1 on raises
    bool button = false;              // a UI button covers (0,0)-(200,200)
    // Frames (1-based) before which input is switched off (negative) or back on (positive).
    std::vector<int> toggles = {};
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class Gestures : public InputFixture, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, FrameByFrame) {
    const GestureCase& c = GetParam();
    if (c.button) Button();
    Boot();
    input->SetInputEnabled(true);
    c.script(script);
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        for (int toggle : c.toggles)
            if (toggle == number || toggle == -number) input->SetInputEnabled(toggle > 0);
        EXPECT_EQ(Frame(), c.frames[i]) << "frame " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Touches, Gestures,
    ::testing::Values(
        GestureCase{"StillTouch",
                    [](In::ScriptedTouches& s) { s.Press(F(1), 0, {300, 400}).Release(F(4), 0); },
                    {"Started(300,400)", "Held(300,400)", "Held(300,400)", "Tap(300,400) Finished(300,400)", ""}},
        // The swipe start comes before the held event of the same move; swipe
        // progress waits 0.05 s from the touch's start; the swipe finish comes
        // before the finished event.
        GestureCase{"MovedFarOnLastFrame",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {300, 400}).Move(F(2), 0, {320, 400}).Move(F(3), 0, {340, 400});
                        s.Move(F(5), 0, {360, 400}).Move(F(6), 0, {371, 400}).Release(F(6), 0);
                    },
                    {"Started(300,400)", "SwipeStarted(300,400>320,400) Held(320,400)", "Held(340,400)",
                     "Held(340,400)", "Held(360,400) Swipe(300,400>360,400)",
                     "SwipeFinished(360,400>371,400) Finished(360,400)"}},
        // A last move of exactly 10 px still counts as a tap at the recorded position.
        GestureCase{"MovedNearOnLastFrame",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {300, 400}).Move(F(2), 0, {320, 400}).Move(F(3), 0, {330, 400});
                        s.Release(F(3), 0);
                    },
                    {"Started(300,400)", "SwipeStarted(300,400>320,400) Held(320,400)",
                     "SwipeFinished(320,400>330,400) Tap(320,400) Finished(320,400)"}},
        // A touch that never had a moved frame is a tap wherever it is released.
        GestureCase{"ReleasedFarWithoutMoving",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {300, 400}).Move(F(2), 0, {400, 400}).Release(F(2), 0);
                    },
                    {"Started(300,400)", "Tap(300,400) Finished(300,400)"}},
        // Over the button: started and finished carry the flag; moves over the UI
        // raise no held or swipe progress (the swipe start is not a UI matter);
        // stationary frames still report held.
        GestureCase{"BeganOverButton",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {100, 100}).Move(F(2), 0, {120, 100}).Move(F(5), 0, {150, 100});
                        s.Move(F(6), 0, {300, 400}).Release(F(7), 0);
                    },
                    {"Started(100,100,UI)", "SwipeStarted(100,100>120,100)", "Held(120,100,UI)",
                     "Held(120,100,UI)", "", "Held(300,400,UI) Swipe(100,100>300,400)",
                     "SwipeFinished(300,400>300,400) Tap(300,400) Finished(300,400,UI)"},
                    true},
        GestureCase{"EndedOverButton",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {300, 400}).Move(F(2), 0, {150, 100}).Release(F(3), 0);
                    },
                    {"Started(300,400)", "SwipeStarted(300,400>150,100)",
                     "SwipeFinished(300,400>150,100) Finished(300,400,UI)"},
                    true},
        GestureCase{"Cancelled",
                    [](In::ScriptedTouches& s) { s.Press(F(1), 0, {300, 400}).Cancel(F(3), 0); },
                    {"Started(300,400)", "Held(300,400)", "", ""}},
        // Switched off mid-touch: nothing more, not even the finish.
        GestureCase{"DisabledMidTouch",
                    [](In::ScriptedTouches& s) { s.Press(F(1), 0, {300, 400}).Release(F(4), 0); },
                    {"Started(300,400)", "Held(300,400)", "", ""},
                    false,
                    {-3}},
        // A touch that began while input was off continues the last record the
        // controller saw begin (moved, started elsewhere): its start was never recorded.
        GestureCase{"EnabledMidTouch",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 0, {300, 400}).Move(F(2), 0, {330, 400}).Release(F(3), 0);
                        s.Press(F(5), 0, {50, 60}).Release(F(7), 0);
                    },
                    {"Started(300,400)", "SwipeStarted(300,400>330,400) Held(330,400)",
                     "SwipeFinished(330,400>330,400) Tap(330,400) Finished(330,400)", "", "", "",
                     "SwipeFinished(330,400>50,60) Finished(330,400)"},
                    false,
                    {-4, 7}},
        // Only touch 0 is read: when the first finger lifts, the second one
        // takes over index 0 and continues the same record.
        GestureCase{"SecondFingerTakesOver",
                    [](In::ScriptedTouches& s) {
                        s.Press(F(1), 7, {300, 400}).Press(F(2), 8, {100, 700}).Release(F(3), 7).Release(F(5), 8);
                    },
                    {"Started(300,400)", "Held(300,400)", "Tap(300,400) Finished(300,400)", "Held(100,700)",
                     "Tap(100,700) Finished(100,700)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputFixture, NothingIsRaisedUntilInputIsEnabled) {
    Boot();
    script.Press(F(1), 0, {300, 400}).Move(F(2), 0, {350, 400}).Release(F(3), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(), "") << "frame " << i + 1;
}

TEST_F(InputFixture, FinishedRecordCarriesTheStartAndTheMoves) {
    Boot();
    input->SetInputEnabled(true);
    std::vector<TouchData> finished;
    input->OnTouchFinished.Add([&](TouchData t) { finished.push_back(t); });
    Frame();  // frame 1: nothing yet
    script.Press(F(2), 0, {300, 400}).Move(F(3), 0, {340, 430}).Release(F(4), 0);
    Frame();
    const double began = Engine::Time::time;
    Frame();
    Frame();
    ASSERT_EQ(finished.size(), 1u);
    const TouchData& t = finished[0];
    EXPECT_EQ(t.touchIdx, 0);
    EXPECT_FLOAT_EQ(t.time, static_cast<float>(began));
    EXPECT_EQ(t.startPosition, Vector2(300, 400));
    EXPECT_EQ(t.MoveDelta(), Vector2(40, 30));
    EXPECT_TRUE(t.wasMoved);
    EXPECT_FALSE(t.wasOverUI);
}

// The third over-UI test: a raycast at the pointer that only counts hits on
// the layer named "UI". A button that appears after the event system has
// processed the frame is seen only by this test.
TEST_F(InputFixture, LateButtonCountsOnlyOnTheUiLayer) {
    struct Case {
        const char* layer;
        const char* started;
    };
    for (const Case& c : {Case{"UI", "Started(100,100,UI)"}, Case{"Default", "Started(100,100)"}}) {
        SCOPED_TRACE(c.layer);
        Engine::UI::Image* button = Button();
        button->GetGameObject()->SetLayer(Engine::Layers::NameToLayer(c.layer));
        button->GetGameObject()->SetActive(false);
        if (!input) Boot();
        input->SetInputEnabled(true);
        // Shown during the frame, after the Input phase.
        const Engine::HookHandle show = loop.AddHook(Engine::FramePhase::MainThread, [button] {
            button->GetGameObject()->SetActive(true);
        });
        script.Restart();
        script.Press(0.0, 0, {100, 100}).Release(F(1), 0);
        const std::string started = Frame();
        loop.RemoveHook(show);
        EXPECT_EQ(started, c.started);
        Frame();
        world.DestroyImmediate(button->GetGameObject()->Parent());
        Frame();
    }
}

TEST_F(InputFixture, InitializeMakesAnEventSystemOnlyWhereNoneExists) {
    ASSERT_EQ(Engine::UI::EventSystem::current(), nullptr);
    Boot();
    Engine::UI::EventSystem* made = Engine::UI::EventSystem::current();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject()->Name(), "EventSystem1");
    // The gestures work through it.
    input->SetInputEnabled(true);
    script.Press(F(1), 0, {300, 400}).Release(F(3), 0).Press(F(4), 0, {300, 400}).Release(F(5), 0);
    EXPECT_EQ(Frame(), "Started(300,400)");
    // Without a current event system the frames are skipped, silently.
    world.DestroyImmediate(made->GetGameObject());
    Engine::LogCapture log;
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(Frame(), "") << "frame " << i;
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(InputFixture, InitializeKeepsTheSceneEventSystemAndLetsTouchesDriveThePointer) {
    Engine::GameObject* existing = Engine::GameObject::Create("EventSystem");
    existing->AddComponent<Engine::UI::EventSystem>();
    In::SetSimulateMouseWithTouches(false);
    Boot();
    EXPECT_EQ(Engine::UI::EventSystem::current()->GetGameObject(), existing);
    EXPECT_EQ(Engine::GameObject::Find("EventSystem1"), nullptr);
    EXPECT_TRUE(In::SimulateMouseWithTouches());
}

}  // namespace
