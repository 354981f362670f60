/*
 * Plays a timed list of touch steps into the pointer stream, once per frame from a hook in the
 * Input phase. The builder methods all end in Add, which keeps the steps that have not fired
 * sorted by time. Advance then fires the steps that are due, updates the per-finger state and
 * moves the gliding fingers. m_next splits the list into fired and waiting steps, and times count
 * from m_origin.
 */
#include "engine/input/ScriptedTouches.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine::Input {
namespace {
// Frame times are sums of doubles; a step due "at 0.1" must fire on the frame
// whose clock reads 0.0999999.
constexpr double kSlack = 1e-6;
}  // namespace

ScriptedTouches::ScriptedTouches(FrameLoop& loop)
    : m_loop(loop), m_source(NewSourceId()), m_origin(Time::unscaledTime) {
    Install(loop);
    m_hook = loop.AddHook(FramePhase::Input, [this] { Advance(); }, kUpdateOrder - 1);
    m_steps.reserve(32);
    m_fingers.reserve(4);
}

ScriptedTouches::~ScriptedTouches() {
    // The hook's lambda holds this, so it goes first. Fingers still down are then cancelled, so
    // the stream keeps no touch whose source is gone.
    m_loop.RemoveHook(m_hook);
    for (const auto& f : m_fingers)
        if (f.down) PointerCancel({m_source, f.finger});
}

ScriptedTouches& ScriptedTouches::Add(Step step) {
    // A NaN time would break the sorted order that the search below and Advance rely on.
    if (!std::isfinite(step.at) || !std::isfinite(step.duration) || !std::isfinite(step.position.x) ||
        !std::isfinite(step.position.y)) {
        Log::Error("ScriptedTouches: step with a non-finite time or position ignored");
        return *this;
    }
    step.at = std::max(step.at, 0.0);
    step.duration = std::max(step.duration, 0.0);
    // Only the waiting part is searched, so m_next stays valid and a step added with a past time
    // fires on the next Advance. Equal times keep the order of the calls: a Tap with hold 0
    // presses before it releases.
    auto where = std::upper_bound(m_steps.begin() + static_cast<std::ptrdiff_t>(m_next), m_steps.end(), step.at,
                                  [](double at, const Step& s) { return at < s.at; });
    m_steps.insert(where, step);
    return *this;
}

ScriptedTouches& ScriptedTouches::Press(double at, int finger, Vector2 position) {
    return Add({at, Kind::Press, finger, position, 0.0});
}
ScriptedTouches& ScriptedTouches::Move(double at, int finger, Vector2 to, double duration) {
    return Add({at, Kind::Move, finger, to, duration});
}
ScriptedTouches& ScriptedTouches::Release(double at, int finger) { return Add({at, Kind::Release, finger, {}, 0.0}); }
ScriptedTouches& ScriptedTouches::Cancel(double at, int finger) { return Add({at, Kind::Cancel, finger, {}, 0.0}); }
ScriptedTouches& ScriptedTouches::Tap(double at, Vector2 position, double hold, int finger) {
    Press(at, finger, position);
    return Release(at + std::max(hold, 0.0), finger);
}

double ScriptedTouches::Elapsed() const { return Time::unscaledTime - m_origin; }

bool ScriptedTouches::Finished() const {
    if (m_next < m_steps.size()) return false;
    return std::none_of(m_fingers.begin(), m_fingers.end(), [](const Finger& f) { return f.gliding; });
}

void ScriptedTouches::Restart() {
    for (auto& f : m_fingers) {
        if (f.down) PointerUp({m_source, f.finger}, f.position);
        f.down = f.gliding = false;
    }
    m_steps.clear();
    m_next = 0;
    m_origin = Time::unscaledTime;
}

// Creates the record on first use. The reference lasts only until another finger is added, since
// push_back may move the vector.
ScriptedTouches::Finger& ScriptedTouches::FingerState(int finger) {
    for (auto& f : m_fingers)
        if (f.finger == finger) return f;
    m_fingers.push_back(Finger{finger, false, Vector2(0.0f), false, {}, {}, 0.0, 0.0});
    return m_fingers.back();
}

void ScriptedTouches::Advance() {
    const double now = Elapsed() + kSlack;
    const PointerKey base{m_source, 0};
    while (m_next < m_steps.size() && m_steps[m_next].at <= now) {
        const Step& step = m_steps[m_next++];
        Finger& f = FingerState(step.finger);
        const PointerKey key{base.source, step.finger};
        switch (step.kind) {
            case Kind::Press:
                if (f.down) {
                    Log::Warning("ScriptedTouches: finger {} pressed twice; the second press is ignored", step.finger);
                    break;
                }
                f.down = true;
                f.position = step.position;
                PointerDown(key, f.position);
                break;
            case Kind::Move:
                if (!f.down) {
                    Log::Warning("ScriptedTouches: finger {} moved while up; ignored", step.finger);
                    break;
                }
                if (step.duration <= 0.0) {
                    f.gliding = false;
                    f.position = step.position;
                    PointerMove(key, f.position);
                } else {
                    f.gliding = true;
                    // A move that interrupts a glide starts from the last reported position. The
                    // start time is the step's own, not the frame's, so a late frame catches up: a
                    // 0.1 s glide due at 0.2 and first seen at 0.25 begins half way.
                    f.from = f.position;
                    f.to = step.position;
                    f.glideStart = step.at;
                    f.glideDuration = step.duration;
                }
                break;
            case Kind::Release:
            case Kind::Cancel:
                if (!f.down) break;
                // A release during a glide ends it at the last reported position, not at the
                // glide's target.
                f.down = f.gliding = false;
                if (step.kind == Kind::Release) PointerUp(key, f.position);
                else PointerCancel(key);
                break;
        }
    }
    for (auto& f : m_fingers) {
        if (!f.gliding) continue;
        double t = std::clamp((now - f.glideStart) / f.glideDuration, 0.0, 1.0);
        if (t < 1e-4) t = 0.0;  // the slack must not nudge the first glide frame
        if (t > 1.0 - 1e-4) t = 1.0;
        f.position = f.from + (f.to - f.from) * static_cast<float>(t);
        PointerMove({m_source, f.finger}, f.position);
        // The last move lands on the target, then the finger rests there, still down.
        if (t >= 1.0) f.gliding = false;
    }
}

}  // namespace Engine::Input
