#pragma once

#include <cstdint>

#include "engine/input/Input.h"

namespace Engine::Input {

// The touch input as a service of the application container: the game reads
// its fingers and feeds scripted ones through the object it resolves, not
// through the process-wide functions, so a test can hand it another stream.
// This one reads and feeds the program's single stream (Engine::Input).
class TouchStream {
public:
    virtual ~TouchStream() = default;

    // This frame's touches (Ended and Canceled ones included).
    virtual int TouchCount() const { return touchCount; }
    virtual Touch GetTouch(int index) const { return Input::GetTouch(index); }

    // A source of its own for scripted fingers, and its pointer events.
    virtual uint32_t NewSource() { return NewSourceId(); }
    virtual void Down(PointerKey key, Vector2 pixels) { PointerDown(key, pixels); }
    virtual void Move(PointerKey key, Vector2 pixels) { PointerMove(key, pixels); }
    virtual void Up(PointerKey key, Vector2 pixels) { PointerUp(key, pixels); }
    virtual void Cancel(PointerKey key) { PointerCancel(key); }
};

}  // namespace Engine::Input
