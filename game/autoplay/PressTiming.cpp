#include "game/autoplay/PressTiming.h"

namespace Game::Autoplay {

bool EndsOnStep(double residue, double step) {
    if (!(step > 0.0)) return true;
    // Just short of a whole step is as good as none: the clock's sums round.
    return residue < 0.1 * step || residue > 0.9 * step;
}

}  // namespace Game::Autoplay
