#pragma once

#include <chrono>

namespace Engine {

// Where the frame loop gets its time from. A frame asks for the seconds that
// passed since the previous frame; the clock may also pace the loop.
class IClock {
public:
    virtual ~IClock() = default;
    // Seconds elapsed since the previous call (the first call answers the first frame's length).
    virtual double NextFrameSeconds() = 0;
    // Seconds on this clock since it was created.
    virtual double Now() const = 0;
};

// Deterministic: every frame lasts exactly 1 / framesPerSecond unless a test
// queues other lengths. Headless runs and tests use it.
class SimulatedClock final : public IClock {
public:
    explicit SimulatedClock(double framesPerSecond = 60.0) : m_frameSeconds(1.0 / framesPerSecond) {}
    double NextFrameSeconds() override;
    double Now() const override { return m_now; }
    // The next frame lasts `seconds` instead of the default length (one frame only).
    void SetNextFrameSeconds(double seconds) { m_override = seconds; }
    void SetFrameSeconds(double seconds) { m_frameSeconds = seconds; }

private:
    double m_frameSeconds;
    double m_now = 0.0;
    double m_override = -1.0;
};

// Wall clock for windowed play; sleeps to honour a target frame rate when the
// display does not pace the loop.
class RealClock final : public IClock {
public:
    RealClock();
    double NextFrameSeconds() override;
    double Now() const override;
    // Frames per second to hold by sleeping; <= 0 disables pacing.
    void SetPacing(int framesPerSecond) {
        m_pacing = framesPerSecond;
        m_followTargetFrameRate = false;
    }
    // Paces by Time::targetFrameRate as it stands at each frame (the game
    // changes it while it runs), instead of a fixed rate.
    void FollowTargetFrameRate() { m_followTargetFrameRate = true; }
    // The rate the next frame is held to; <= 0: none.
    int Pacing() const;

private:
    bool m_followTargetFrameRate = false;
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    Clock::time_point m_last;
    int m_pacing = 0;
};

}  // namespace Engine
