#pragma once

#include <array>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/di/Lifecycle.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/input/TouchData.h"

namespace Game::Input {

// Turns the first finger of the touch stream into the gestures gameplay
// listens to. Bound once per level scope with its interfaces, so the container
// initialises it and ticks it every frame:
//   container.BindInterfacesAndSelfTo<GameInputController, Engine::DI::IInitializable,
//                                     Engine::DI::ITickable>().AsSingle();
// Nothing is raised until SetInputEnabled(true). Within one frame a swipe
// start comes before the held event of the same move, and a swipe finish
// before the tap, which comes before the finished event. A cancelled touch
// raises nothing.
class GameInputController final : public Engine::DI::IInitializable, public Engine::DI::ITickable {
public:
    static constexpr float MaxTapSqrOffset = 100.0f;  // squared pixels: a tap ends within 10 px of its last position
    static constexpr float DelayBeforeSwipe = 0.05f;  // seconds before swipe progress is reported

    GameInputController();

    Engine::Event<Engine::Vector3> OnTap;  // the last recorded position, z = 0
    Engine::Event<TouchData> OnTouchStarted;
    // Every stationary frame, and every moved frame not over the UI.
    Engine::Event<TouchData> OnTouchHeld;
    Engine::Event<TouchData> OnTouchFinished;
    // (touch, from: the last recorded position, to: the finger's position)
    Engine::Event<TouchData, Engine::Vector3, Engine::Vector3> OnSwipeStarted;
    Engine::Event<TouchData, Engine::Vector3, Engine::Vector3> OnSwipeFinished;
    // (touch, start position, current position)
    Engine::Event<TouchData, Engine::Vector3, Engine::Vector3> OnSwipeInProgress;

    // Numbers the slots; makes an event system "EventSystem1" when the scene
    // has none, otherwise lets touches drive the mouse pointer the UI reads.
    void Initialize() override;
    void SetInputEnabled(bool enabled) { m_enabled = enabled; }
    bool InputEnabled() const { return m_enabled; }
    void Tick() override;

    // Whether a UI raycast at the mouse pointer hits an object on the layer "UI".
    bool IsPointerOverUIElement();

private:
    void ProcessTouchesForMobile();
    bool IsOverUI(const Engine::UI::EventSystem& system, const Engine::Input::Touch& touch);
    void TouchStarted(const Engine::Input::Touch& touch, int id, bool isOverUI);
    void TouchMoved(const Engine::Input::Touch& touch, int id, bool isOverUI);
    void TouchStationary(const Engine::Input::Touch& touch, int id, bool isOverUI);
    void TouchEnded(const Engine::Input::Touch& touch, int id, bool isOverUI);

    std::array<TouchData, 1> touches{};
    bool m_enabled = false;
    std::vector<Engine::UI::RaycastResult> m_hits;  // reused by every raycast
};

}  // namespace Game::Input
