#pragma once

#include <cstdint>

#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"

union SDL_Event;

// The touch stream the game reads. Positions are in screen pixels with the
// origin at the BOTTOM-LEFT of the screen (y grows upward), matching the UI's
// screen rectangles. Everything here is main-thread only.
//
// Phases of one finger, frame by frame:
//   Began       the first frame the finger is down
//   Moved       a later frame on which its position changed
//   Stationary  a later frame on which it did not
//   Ended       the frame after the release was seen (the release position is reported)
//   Canceled    the platform gave the touch up (focus lost, scripted cancel)
// A finger that is pressed and released between two frames still reports
// Began on one frame and Ended on the next. Touches are listed in the order
// they began; finger ids are small integers reused once a finger is gone.
namespace Engine::Input {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position{0.0f};       // pixels, bottom-left origin
    Vector2 deltaPosition{0.0f};  // since the touch's previous frame
    float deltaTime = 0.0f;       // unscaled seconds of this frame
    TouchPhase phase = TouchPhase::Canceled;
};

const char* ToString(TouchPhase phase);

// Touches of the current frame (those in Ended or Canceled phase included).
extern const int& touchCount;
// Touch `index` (0 .. touchCount-1); out of range logs an error and answers a
// Canceled touch with fingerId -1.
Touch GetTouch(int index);

// The mouse pointer in pixels (bottom-left origin). With touch simulation on
// (the default) the first touch drives it, so UI code that only looks at the
// mouse pointer follows the finger.
extern const Vector2& mousePosition;
// Buttons: 0 left, 1 right, 2 middle. Held / pressed this frame / released this frame.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// True once the mouse pointer has a meaningful position (moved, pressed or simulated).
bool MousePresent();
void SetSimulateMouseWithTouches(bool on);
bool SimulateMouseWithTouches();

// Raw pointer feed that every source (SDL, scripts, bots) goes through. A key
// names one finger of one source; sources never share keys.
struct PointerKey {
    uint32_t source = 0;
    int64_t id = 0;
    bool operator==(const PointerKey&) const = default;
};
constexpr uint32_t kMouseSource = 1;
constexpr uint32_t kSdlFingerSource = 2;
// A fresh source number for a scripted source.
uint32_t NewSourceId();

void PointerDown(PointerKey key, Vector2 pixels);
void PointerMove(PointerKey key, Vector2 pixels);
void PointerUp(PointerKey key, Vector2 pixels);
void PointerCancel(PointerKey key);
void CancelAll();

// The window code passes every SDL event here; input does not own the window.
// Fingers (normalised top-left coordinates) and the left mouse button become
// touches; events SDL synthesises from the other kind are ignored so one
// finger never counts twice. Losing window focus cancels every touch.
void HandleSdlEvent(const SDL_Event& event);

// Hooks Update() into the loop's Input phase at kUpdateOrder (after window
// polling at the default order 0). Idempotent; the hook and the touch state go
// away with the loop.
constexpr int kUpdateOrder = 1000;
void Install(FrameLoop& loop);
// Applies the pending pointer events and builds this frame's touches.
void Update();
// Forgets every touch, pending event and mouse state (tests, a new loop).
void Reset();

constexpr int kMaxTouches = 10;

}  // namespace Engine::Input
