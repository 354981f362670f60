#pragma once

#include "engine/core/Math.h"

namespace Engine::Input {
class ScriptedTouches;
}

namespace Game::Autoplay {

struct JumpChoice;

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

// A stand, as the jumps were measured from: the hips slower than this (m/s)
// on the ground for this long.
constexpr float kStillSpeed = 0.35f;
constexpr double kSettleSeconds = 0.3;
// After the charge's release, airborne by then: the air hold's press.
constexpr double kAirPressDelay = 0.12;

// Scripts the jump `c` at `at` (its wait already spent), pressed
// kPressAfterStepFrame from now on the script's clock; with an air hold, a
// second press once airborne. Answers the script time of the first press.
double ScriptJump(Engine::Input::ScriptedTouches& touches, const JumpChoice& c, Engine::Vector2 at);

}  // namespace Game::Autoplay
