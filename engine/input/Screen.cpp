/*
 * Keeps two sets of screen values, the platform's and an optional test override, and answers
 * queries from the override while one is set. Both setters pass their input through Sanitized.
 * Each change copies the active values first and lets Apply compare them with the new ones, so
 * Changed fires only on a difference callers can see.
 */
#include "engine/input/Screen.h"

#include <optional>

#include "engine/core/Log.h"

namespace Engine {
namespace {

Screen::Values g_platform;
std::optional<Screen::Values> g_override;

// Nonsense from a device or a test (zero or negative sizes, a safe area
// outside the screen) falls back to something layout can work with.
Screen::Values Sanitized(Screen::Values v) {
    if (v.width <= 0 || v.height <= 0) {
        Log::Warning("Screen: invalid size {}x{}, using 540x960", v.width, v.height);
        v.width = 540;
        v.height = 960;
    }
    const Rect full(0.0f, 0.0f, static_cast<float>(v.width), static_cast<float>(v.height));
    Rect s = v.safeArea;
    if (s.width <= 0.0f || s.height <= 0.0f) {
        s = full;
    } else {
        // The upper edge is clamped from x0 upwards, so the area cannot turn inside out: edges -20
        // and 600 on a 540 wide screen become 0 and 540.
        const float x0 = std::clamp(s.xMin(), 0.0f, full.width), x1 = std::clamp(s.xMax(), x0, full.width);
        const float y0 = std::clamp(s.yMin(), 0.0f, full.height), y1 = std::clamp(s.yMax(), y0, full.height);
        s = Rect::MinMax(x0, y0, x1, y1);
    }
    v.safeArea = s;
    // The negated test sends NaN to the default as well.
    if (!(v.dpi > 0.0f)) v.dpi = 160.0f;
    return v;
}

const Screen::Values& Active() {
    if (g_override) return *g_override;
    if (g_platform.safeArea.width <= 0.0f) g_platform = Sanitized(g_platform);  // first use: fill the safe area
    return g_platform;
}

// Dpi is left out, so a change of dpi alone raises no event.
bool SameShape(const Screen::Values& a, const Screen::Values& b) {
    return a.width == b.width && a.height == b.height && a.safeArea == b.safeArea && a.orientation == b.orientation;
}

}  // namespace

int Screen::Width() { return Active().width; }
int Screen::Height() { return Active().height; }
Rect Screen::SafeArea() { return Active().safeArea; }
float Screen::Dpi() { return Active().dpi; }
ScreenOrientation Screen::Orientation() { return Active().orientation; }
const Screen::Values& Screen::Current() { return Active(); }

Event<>& Screen::Changed() {
    static Event<> changed;
    return changed;
}

void Screen::Apply(const Values& before) {
    if (!SameShape(before, Active())) Changed().Invoke();
}

// While an override is set the new values are stored but stay hidden, so no event comes before
// ClearTestOverride.
void Screen::SetPlatformValues(const Values& values) {
    const Values before = Active();
    g_platform = Sanitized(values);
    Apply(before);
}

void Screen::SetTestOverride(const Values& values) {
    const Values before = Active();
    g_override = Sanitized(values);
    Apply(before);
}

void Screen::ClearTestOverride() {
    const Values before = Active();
    g_override.reset();
    Apply(before);
}

}  // namespace Engine
