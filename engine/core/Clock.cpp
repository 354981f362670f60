/*
 * Supplies frame lengths, either from configured values or from the steady clock with an optional
 * sleep.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <thread>

#include "engine/core/Time.h"

namespace Engine {

double SimulatedClock::NextFrameSeconds() {
    // Any negative override means none is queued, so a queued 0 still gives a zero-length frame.
    double seconds = m_override >= 0.0 ? m_override : m_frameSeconds;
    m_override = -1.0;
    m_now += seconds;
    return seconds;
}

RealClock::RealClock() : m_start(Clock::now()), m_last(m_start) {}

double RealClock::Now() const {
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

int RealClock::Pacing() const { return m_followTargetFrameRate ? Time::targetFrameRate : m_pacing; }

double RealClock::NextFrameSeconds() {
    if (const int pacing = Pacing(); pacing > 0) {
        auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / pacing));
        // Counted from the previous frame's timestamp, so work already done shortens the sleep: at
        // 50 frames per second with 15 ms spent, 5 ms remain.
        auto due = m_last + frame;
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    auto now = Clock::now();
    double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    // A debugger pause or a stalled window must not become one giant frame.
    return std::clamp(seconds, 0.0, 0.25);
}

}  // namespace Engine
