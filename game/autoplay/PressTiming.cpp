#include "game/autoplay/PressTiming.h"

#include <cmath>

namespace Game::Autoplay {

namespace {

constexpr double kAfterStep = 0.02;  // s after the aligned frame, as measured

}  // namespace

double AlignedPressDelay(double wait, double residue, double frame, double step) {
    if (!(frame > 0.0) || !(step > 0.0) || std::abs(frame * 60.0 - 1.0) > 1e-4 || std::abs(step * 50.0 - 1.0) > 1e-4)
        return wait;
    // Each frame adds 1/60 s to the residue, which wraps every 0.02 s: in
    // 1/300 s units it goes up 5 a frame, modulo 6, so it is 0 again after
    // as many frames as it is units now (and every 6 frames after that).
    const int units = static_cast<int>(std::lround(residue / (step / 6.0))) % 6;
    int frames = units;
    while (frames * frame + kAfterStep < wait - 1e-9) frames += 6;
    return frames * frame + kAfterStep;
}

}  // namespace Game::Autoplay
