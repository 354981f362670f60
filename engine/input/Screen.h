#pragma once

#include "engine/core/Event.h"
#include "engine/input/Rect.h"

namespace Engine {

enum class ScreenOrientation : uint8_t { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The display the game draws to, in pixels. The window code reports the real
// values through SetPlatformValues; tests replace them with SetTestOverride so
// layout and safe-area code can be checked at several phone sizes headless.
// Defaults: a portrait 540 x 960 screen, safe area = whole screen, 160 dpi.
class Screen {
public:
    struct Values {
        int width = 540;
        int height = 960;
        Rect safeArea{};  // empty: the whole screen
        float dpi = 160.0f;
        ScreenOrientation orientation = ScreenOrientation::Portrait;
    };

    static int Width();
    static int Height();
    // Pixels, origin bottom-left; the part not covered by notches and bars.
    static Rect SafeArea();
    static float Dpi();
    static ScreenOrientation Orientation();
    static const Values& Current();

    // Window code: the size of the drawable area (and what the device reports).
    static void SetPlatformValues(const Values& values);
    static void SetTestOverride(const Values& values);
    static void ClearTestOverride();

    // Raised when size, safe area or orientation of the current values change.
    static Event<>& Changed();

private:
    static void Apply(const Values& before);
};

}  // namespace Engine
