/*
 * Plays scripted touches against a small scene and checks which button and slider events come out,
 * in which order and on which frame. Touches are queued with times first; advancing frames then
 * delivers them through the event system to the components, whose listeners append to a log or a
 * list. Button rules are a table run by one parameterised test, while tests that must look at or
 * alter the state in the middle of a press step the frames themselves. Frame counts therefore add
 * up within a test: a later call continues where the earlier one stopped.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/ScriptedTouches.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using Engine::GameObject;
using Engine::Vector2;
namespace UI = Engine::UI;
namespace Input = Engine::Input;

namespace {

// Seconds at 60 frames a second, so scripts can be written in frame numbers; F(3) is 0.05 s.
double F(int frame) { return frame / 60.0; }

// The button covers x 170..370 and y 430..530, so the first two points lie inside it and the third
// outside.
const Vector2 kOnButton{270, 480};
const Vector2 kOnLabel{270, 470};
const Vector2 kOffButton{50, 50};

// A canvas with a 200x100 button at the screen centre (its Text label inside)
// and an event system; every button event is logged.
struct ButtonScene : TestSupport::UiFixture {
    // Members are initialised in the order they are declared, and each one uses those above it:
    // the image needs the canvas, and the button and label need the image. Keep that order when
    // adding members.
    UI::Canvas* canvas = MakeCanvas("Canvas", 0);
    UI::Image* image = ImageAt("Button", canvas->GetGameObject(), {270, 480}, {200, 100});
    UI::Button* button = image->GetGameObject()->AddComponent<UI::Button>();
    UI::Text* label = AddLabel();
    UI::EventSystem* events = GameObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    Input::ScriptedTouches script{loop};

    // Release gives up what Add returns but leaves the listener connected; the tests rely on
    // entries arriving long after this constructor.
    ButtonScene() {
        button->onPointerDown.Add([this] { log.push_back("down"); }).Release();
        button->onPointerUp.Add([this] { log.push_back("up"); }).Release();
        button->onClick.Add([this] { log.push_back("click"); }).Release();
    }
    // Runs while the members are still being initialised and may only use those declared before
    // label. The text is stretched over the whole button, so kOnButton lies inside the label just
    // as kOnLabel does.
    UI::Text* AddLabel() {
        GameObject* go = UI::CreateUIObject("Label", image->GetGameObject());
        go->GetComponent<UI::RectTransform>()->StretchToParent();
        auto* text = go->AddComponent<UI::Text>();
        text->text = "Play";
        return text;
    }
};

// One row of the table: an optional change to the scene (null for none), the touches to play, and
// the full log expected afterwards.
struct ClickCase {
    const char* name;
    std::function<void(ButtonScene&)> setup;
    std::function<void(Input::ScriptedTouches&)> script;
    std::vector<std::string> expected;
};

class ButtonClicks : public ButtonScene, public ::testing::WithParamInterface<ClickCase> {};

// The setup runs before the first frame, so the touches meet the altered scene. Twelve frames go
// past the last release in the table, at frame 5, leaving room for a late or repeated event to
// show up in the log.
TEST_P(ButtonClicks, FollowTheRules) {
    if (GetParam().setup) GetParam().setup(*this);
    GetParam().script(script);
    Frames(12);
    EXPECT_EQ(log, GetParam().expected);
}

using Log = std::vector<std::string>;

// An accepted press is always paired with an up, even if the finger has left or the touch is
// cancelled; a click follows the up only when the release is over the element that was pressed. In
// a Tap the last time is how long the finger stays down, so of the two fingers the second, down at
// frame 2 for one frame, lifts first.
INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonClicks,
    ::testing::Values(
        ClickCase{"Tap", nullptr, [](auto& s) { s.Tap(F(1), kOnButton, F(3)); }, Log{"down", "up", "click"}},
        // Down and up on the same element: the label inside the button counts as the button.
        ClickCase{"TapOnChildLabel", nullptr, [](auto& s) { s.Tap(F(1), kOnLabel, F(2)); }, Log{"down", "up", "click"}},
        ClickCase{"DragOffBeforeRelease", nullptr,
                  [](auto& s) { s.Press(F(1), 0, kOnButton).Move(F(3), 0, kOffButton).Release(F(5), 0); },
                  Log{"down", "up"}},
        ClickCase{"DragOffAndBack", nullptr,
                  [](auto& s) {
                      // Leaving the button does not cancel the press: only where the finger is at
                      // release counts.
                      s.Press(F(1), 0, kOnButton).Move(F(2), 0, kOffButton).Move(F(3), 0, kOnButton).Release(F(4), 0);
                  },
                  Log{"down", "up", "click"}},
        ClickCase{"PressElsewhereReleaseOnButton", nullptr,
                  [](auto& s) { s.Press(F(1), 0, kOffButton).Move(F(3), 0, kOnButton).Release(F(5), 0); }, Log{}},
        ClickCase{"CanceledTouch", nullptr, [](auto& s) { s.Press(F(1), 0, kOnButton).Cancel(F(3), 0); },
                  Log{"down", "up"}},
        ClickCase{"NotInteractable", [](ButtonScene& b) { b.button->interactable = false; },
                  [](auto& s) { s.Tap(F(1), kOnButton, F(2)); }, Log{}},
        ClickCase{"GroupNotInteractable",
                  [](ButtonScene& b) { b.canvas->GetGameObject()->AddComponent<UI::CanvasGroup>()->interactable = false; },
                  [](auto& s) { s.Tap(F(1), kOnButton, F(2)); }, Log{}},
        ClickCase{"GroupNotBlocking",
                  [](ButtonScene& b) { b.image->GetGameObject()->AddComponent<UI::CanvasGroup>()->blocksRaycasts = false; },
                  [](auto& s) { s.Tap(F(1), kOnButton, F(2)); }, Log{}},
        // Two fingers: each tap is its own pointer.
        ClickCase{"TwoFingerTaps", nullptr,
                  [](auto& s) { s.Tap(F(1), kOnButton, F(4), 0).Tap(F(2), kOnLabel, F(1), 1); },
                  Log{"down", "down", "up", "click", "up", "click"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonScene, DisablingAHeldButtonEndsThePressWithoutAClick) {
    script.Press(F(1), 0, kOnButton).Release(F(4), 0);
    Frames(2);
    EXPECT_TRUE(button->IsPressed());
    // Set while the finger is still down. The next four frames pass the scripted release at frame
    // 4, so the log must hold a single up for both happenings together, and no click.
    button->interactable = false;
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ButtonScene, PointerOverUiAnswersPerFingerAndForTheDefaultPointer) {
    script.Press(F(1), 0, kOnButton).Press(F(1), 1, kOffButton).Release(F(3), 0).Release(F(3), 1);
    Frames(1);
    EXPECT_EQ(UI::EventSystem::current(), events);
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    EXPECT_FALSE(events->IsPointerOverGameObject(1));
    EXPECT_FALSE(events->IsPointerOverGameObject(5));  // no such finger
    // The simulated mouse follows touch 0, which is over the button.
    EXPECT_TRUE(events->IsPointerOverGameObject());
    // The press is recorded on the button, not on the label inside it.
    EXPECT_EQ(events->Pointer(0)->pointerPress.Get(), button->GetGameObject());
    Frames(2);  // the release frame still knows the pointer
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    // This is frame 4, one after the release, and the pointer is gone: a lookup then gives null,
    // so callers have to check.
    Frames(1);
    EXPECT_EQ(events->Pointer(0), nullptr);
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

TEST_F(ButtonScene, PressTintsTheTargetUntilRelease) {
    button->pressedColor = Engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    script.Press(F(1), 0, kOnButton).Release(F(3), 0);
    Frames(1);
    EXPECT_EQ(image->Tint(), button->pressedColor);
    // Frame 3 is the release frame, and the tint is back to normal on that same frame.
    Frames(2);
    EXPECT_EQ(image->Tint(), button->normalColor);
    button->interactable = false;
    Frames(1);
    EXPECT_EQ(image->Tint(), button->disabledColor);
}

TEST_F(ButtonScene, SliderFollowsThePointerAndNotifiesChangesOnly) {
    GameObject* sliderObject = UI::CreateUIObject("Slider", canvas->GetGameObject());
    Box(sliderObject, {270, 200}, {400, 40});
    sliderObject->AddComponent<UI::Image>();
    auto* slider = sliderObject->AddComponent<UI::Slider>();
    GameObject* fill = UI::CreateUIObject("Fill", sliderObject);
    auto* fillRect = fill->GetComponent<UI::RectTransform>();
    fillRect->StretchToParent();
    // The slider shows its value by moving the right anchor of this rectangle to the value's share
    // of the range.
    slider->fillRect = fillRect;
    std::vector<float> values;
    slider->onValueChanged.Add([&](float v) { values.push_back(v); }).Release();

    slider->SetMaxValue(10.0f);
    slider->SetValue(2.5f);
    slider->SetValue(2.5f);  // unchanged: no event
    // Clamped to the maximum, so the listener receives 10 and not 99. Raising the maximum earlier
    // sent no event because the value itself did not change.
    slider->SetValue(99.0f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10.0f}));
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 1.0f);
    // The fill still moves, to 5 / 10 = 0.5, but the list of values does not grow.
    slider->SetValueWithoutNotify(5.0f);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.5f);
    slider->wholeNumbers = true;
    // NaN compares false with both ends of the range, so a clamp made of comparisons could let it
    // through.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());  // read as the minimum
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);

    // The slider spans x 70..470: pressing at 170 is a quarter, dragging to 370 three quarters.
    script.Press(F(1), 0, {170, 200}).Move(F(2), 0, {370, 200}).Release(F(3), 0);
    Frames(1);
    // A half rounds up here; rounding to the nearest even number would give 2.
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);  // 2.5 rounded by wholeNumbers
    Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 8.0f);  // 7.5 rounded
    // The drag changed only the anchors, so a layout has to run before the rectangle is read: 8 /
    // 10 of 400 is 320.
    Engine::UI::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(fillRect->ScreenRect().width, 320.0f);
}

}  // namespace
