#include "game/autoplay/MeasuredJump.h"

#include <algorithm>

namespace Game::Autoplay {

namespace {

// Still on the feet this long before the press (after the bot's own 0.3 s of
// settling): pressed sooner, while the stand-up still sways, the same charge
// spreads two or three times wider.
constexpr float kRest = 0.8f;

MeasuredJump Jump(JumpKind kind, float hold, float air, float reachMin, float reachMax) {
    MeasuredJump jump;
    jump.kind = kind;
    jump.choice = {kRest, hold, air};
    jump.reachMin = reachMin;
    jump.reachMax = reachMax;
    return jump;
}

std::vector<MeasuredJump> Build() {
    // Six to thirteen of each after each other kind, on level ground; the
    // full charge across gaps of 0.2 to 0.45 m; the step up onto a 0.3 m
    // step; the hops from near an edge. Widened by 0.03 m or so. Left out:
    // the 0.9 s charge on level ground and 0.7 s with 0.6 s in the air (on
    // the back as often as not, or spread over 0.4 m), and every charge
    // under 0.6 s but the 0.3 s hop.
    using enum JumpKind;
    std::vector<MeasuredJump> jumps;
    // Across a gap when its far side begins within 0.95 m of the take-off
    // and the hips are 0.4 m or more inside the edge (from 0.2 to 0.36 m
    // the push goes wrong about half the time).
    MeasuredJump full = Jump(Full, 1.0f, 0.0f, 1.03f, 1.53f);
    full.takeoffRoom = 0.4f;
    full.gapReach = 0.95f;
    jumps.push_back(full);
    jumps.push_back(Jump(Long, 0.8f, 0.6f, 0.84f, 1.18f));
    jumps.push_back(Jump(Medium, 0.6f, 0.5f, 0.57f, 0.81f));
    // Repeatable after a stance that stood tall; after a backwards hop or a
    // charge with the air hold it goes anywhere from a third to all of it.
    MeasuredJump shortAfterTall = Jump(Short, 0.6f, 0.6f, 0.41f, 0.62f);
    shortAfterTall.after = {Fresh, Full, Short};
    jumps.push_back(shortAfterTall);
    jumps.push_back(Jump(Short, 0.6f, 0.6f, 0.15f, 0.62f));
    // Upright a step back, from a stance that stood tall; after a charge
    // with a long air hold it lands on the back.
    MeasuredJump back = Jump(Back, 0.3f, 0.0f, -0.36f, -0.24f);
    back.after = {Fresh, Full, Short, Back};
    jumps.push_back(back);
    // Up a 0.3 m step: the flip meets the step early and comes round onto
    // it from 0.58 to 0.96 m before its face (nearer, the feet catch the
    // edge; further, the body does), the hips 0.97 m on.
    MeasuredJump step = Jump(StepUp, 0.9f, 0.6f, 0.92f, 1.0f);
    step.riseMin = 0.2f;
    step.riseMax = 0.4f;
    step.edgeMin = 0.62f;
    step.edgeMax = 0.90f;
    step.takeoffRoom = 0.0f;  // the step is the edge ahead
    jumps.push_back(step);
    return jumps;
}

}  // namespace

bool MeasuredJump::Follows(JumpKind last) const {
    return after.empty() || std::find(after.begin(), after.end(), last) != after.end();
}

const std::vector<MeasuredJump>& MeasuredJumps() {
    static const std::vector<MeasuredJump> jumps = Build();
    return jumps;
}

}  // namespace Game::Autoplay
