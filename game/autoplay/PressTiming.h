#pragma once

namespace Game::Autoplay {

// When to press so that a jump meets the physics steps as the measured jumps
// did. The frames and the physics steps fall into a pattern (at 60 frames a
// second and 50 steps, one that repeats every 0.1 s), and where a press lands
// in it moves the jump a lot: the same 0.3 s hop goes back 0.3 m upright, or
// forward onto the back. The jumps were measured pressed this long after a
// frame that a step ended on.
constexpr double kPressAfterStepFrame = 0.02;

// Whether a frame `residue` seconds past its last physics step (of `step`
// seconds) ended on a step, give or take a tenth of a step: at 60 frames a
// second one frame in six; at a frame rate that wanders, the nearest there is.
bool EndsOnStep(double residue, double step);

}  // namespace Game::Autoplay
