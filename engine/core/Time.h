#pragma once

#include <cstdint>

namespace Engine {

// Which clock a wait, timer or tween follows: scaled game time or real time
// that ignores timeScale.
enum class TimeKind : uint8_t { Scaled, Real };

// The process-wide frame clock, written only by the FrameLoop and read by
// everyone. Seconds everywhere. Scaled values follow timeScale; "unscaled" and
// "realtime" values do not.
struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of the current frame
    static inline float unscaledDeltaTime = 0.0f;  // seconds of the current frame, ignoring timeScale
    static inline double time = 0.0;               // scaled seconds since the loop started
    static inline double unscaledTime = 0.0;       // unscaled seconds since the loop started
    static inline double realtimeSinceStartup = 0.0;  // clock seconds since start-up (simulated when headless)
    static inline float timeScale = 1.0f;          // 0 pauses scaled time; negative values are treated as 0
    static inline float fixedDeltaTime = 0.02f;    // the physics step
    static inline double fixedTime = 0.0;          // scaled time of the last fixed step
    static inline bool inFixedTimeStep = false;    // true while fixed steps run (deltaTime reads fixedDeltaTime)
    static inline int64_t frameCount = 0;          // frames started since the loop began
    static inline int targetFrameRate = 60;        // -1: as fast as possible (or the display's rate with vSync)
    static inline bool vSync = true;               // honoured in a window, recorded headless
    static inline int maximumFixedStepsPerFrame = 8;  // the accumulator drops what exceeds this

    // Before any time: the most negative float (a "last happened at" that lets the first one count).
    static constexpr double kNever = -3.4028234663852886e38;

    // Game time now: the step's own time inside a physics step (contact
    // callbacks), the frame's otherwise.
    static double Now() { return inFixedTimeStep ? fixedTime : time; }

    // Puts every field back to its start-up value (tests, a new loop).
    static void Reset();
};

}  // namespace Engine
