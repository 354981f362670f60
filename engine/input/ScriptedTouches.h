#pragma once

#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/input/Input.h"

namespace Engine::Input {

// A timeline of touches for tests and bots, fed into the same stream as real
// fingers. Times are seconds of unscaled frame time counted from the moment
// the source is created (or Restart()); a step fires on the first frame whose
// time has reached it. `finger` is the script's own name for a finger; the
// stream hands out the finger ids as for real fingers.
//   ScriptedTouches script(loop);
//   script.Press(0.1, 0, {100, 200}).Move(0.2, 0, {180, 200}, 0.1).Release(0.5, 0);
class ScriptedTouches {
public:
    explicit ScriptedTouches(FrameLoop& loop);
    ~ScriptedTouches();
    ScriptedTouches(const ScriptedTouches&) = delete;
    ScriptedTouches& operator=(const ScriptedTouches&) = delete;

    ScriptedTouches& Press(double at, int finger, Vector2 position);
    // Glides from where the finger is to `to` over `duration` (0: jumps).
    ScriptedTouches& Move(double at, int finger, Vector2 to, double duration = 0.0);
    ScriptedTouches& Release(double at, int finger);
    ScriptedTouches& Cancel(double at, int finger);
    // Press and release at the same spot.
    ScriptedTouches& Tap(double at, Vector2 position, double hold = 0.05, int finger = 0);

    // Seconds since the timeline's origin.
    double Elapsed() const;
    // Every step has fired and no glide is running.
    bool Finished() const;
    // Drops the remaining steps and releases the fingers it holds down; the
    // origin moves to now.
    void Restart();

private:
    enum class Kind : uint8_t { Press, Move, Release, Cancel };
    struct Step {
        double at;
        Kind kind;
        int finger;
        Vector2 position;
        double duration;
    };
    struct Finger {
        int finger;
        bool down;
        Vector2 position;
        bool gliding;
        Vector2 from, to;
        double glideStart, glideDuration;
    };

    ScriptedTouches& Add(Step step);
    Finger& FingerState(int finger);
    void Advance();

    FrameLoop& m_loop;
    HookHandle m_hook;
    uint32_t m_source;
    double m_origin;
    std::vector<Step> m_steps;  // sorted by time, stable
    size_t m_next = 0;
    std::vector<Finger> m_fingers;
};

}  // namespace Engine::Input
