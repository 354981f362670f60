#pragma once

namespace Game::Autoplay {

// When to press so that a jump meets the physics steps as the measured jumps
// did. The frames (60 a second) and the physics steps (50) fall into a
// pattern that repeats every 0.1 s, and where a press lands in it moves the
// jump a lot: the same 0.3 s hop goes back 0.3 m upright, or forward onto
// the back. The jumps were measured pressed 0.02 s after a frame on which a
// step ended exactly (`residue`, the frame's time past its last step, 0).
//
// Gives the delay from now, `wait` or a little more, for a frame `frame`
// seconds long and steps `step` long, given this frame's `residue`; at other
// frame rates, where the pattern does not hold, `wait` itself.
double AlignedPressDelay(double wait, double residue, double frame, double step);

}  // namespace Game::Autoplay
