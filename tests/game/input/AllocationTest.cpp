// This program replaces the global allocator to count heap allocations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/di/Container.h"
#include "engine/input/ScriptedTouches.h"
#include "game/input/GameInputController.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/CountingAllocator.h"

namespace {

using Game::Input::GameInputController;
using Game::Input::TouchData;

struct GestureFrames : TestSupport::UiFixture {};

// A finger held down and circling beside a button: every frame runs the three
// over-UI tests (the last one a raycast) and raises held and swipe progress.
TEST_F(GestureFrames, AMovingHeldTouchAllocatesNothing) {
    Engine::UI::Canvas* canvas = MakeCanvas("Canvas", 0);
    ImageAt("Button", canvas->GetGameObject(), {100, 100}, {200, 200});
    Engine::DI::Container container{"Level"};
    container.BindInterfacesAndSelfTo<GameInputController, Engine::DI::IInitializable, Engine::DI::ITickable>()
        .AsSingle();
    container.Build(&loop);
    auto input = container.Resolve<GameInputController>();
    input->SetInputEnabled(true);
    int raised = 0;
    input->OnTouchHeld.Add([&](TouchData) { ++raised; });
    input->OnSwipeInProgress.Add([&](TouchData, Engine::Vector3, Engine::Vector3) { ++raised; });

    Engine::Input::ScriptedTouches script(loop);
    script.Press(0.0, 0, {300, 400});
    for (int i = 1; i <= 400; ++i) {
        const double a = i * 0.1;
        script.Move(i / 60.0, 0, {300 + 50 * std::cos(a), 400 + 50 * std::sin(a)});
    }
    for (int i = 0; i < 100; ++i) loop.RunFrame();

    const long before = TestSupport::HeapAllocations();
    const int raisedBefore = raised;
    for (int i = 0; i < 200; ++i) loop.RunFrame();
    EXPECT_EQ(TestSupport::HeapAllocations() - before, 0) << "heap allocations in 200 frames";
    EXPECT_EQ(raised - raisedBefore, 400);
}

}  // namespace
