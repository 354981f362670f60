#include "game/autoplay/PressTiming.h"

#include "engine/input/ScriptedTouches.h"
#include "game/autoplay/StandSearch.h"

namespace Game::Autoplay {

bool EndsOnStep(double residue, double step) {
    if (!(step > 0.0)) return true;
    // Just short of a whole step is as good as none: the clock's sums round.
    return residue < 0.1 * step || residue > 0.9 * step;
}

double ScriptJump(Engine::Input::ScriptedTouches& touches, const JumpChoice& c, Engine::Vector2 at) {
    const double t = touches.Elapsed() + kPressAfterStepFrame;
    touches.Press(t, 0, at).Release(t + c.hold, 0);
    if (c.airHold > 0.0f) {
        const double air = t + c.hold + kAirPressDelay;
        touches.Press(air, 0, at).Release(air + c.airHold, 0);
    }
    return t;
}

}  // namespace Game::Autoplay
