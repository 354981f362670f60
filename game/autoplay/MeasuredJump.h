#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "game/autoplay/StandSearch.h"

namespace Game::Autoplay {

// The bot's jumps by what they do. How far a jump goes depends on the stance
// the one before left the hero in, so the kind of the last jump is part of
// a stand.
enum class JumpKind : uint8_t {
    Fresh,   // no jump yet: the hero was just placed (a start or a revive)
    Other,   // a jump that is not one of these, or a stand-up after a fall
    Full,    // the full charge: one backflip
    Long,    // a short charge brought round by the air hold
    Medium,
    Short,
    Back,    // a quick hop a step backwards
    StepUp,  // onto a step with no gap before it
};

// A jump whose outcome was measured on the hero, from an upright stand
// rested about a second, after a jump of one of `after` (empty: any): the
// hips come to rest `reachMin`..`reachMax` metres further along +z
// (negative: backwards). It is taken only with `takeoffRoom` or more between
// the hips and the edge ahead (nearer, the toes lose the edge and the push
// goes wrong).
//
// Over a gap: the feet come down well short of where the hips come to rest,
// so a jump makes it across only when the far side begins within `gapReach`
// of the take-off (0: it is not for gaps).
//
// Up a step: `riseMin`..`riseMax` above the stand, the step's face
// `edgeMin`..`edgeMax` ahead of the hips; it lands `reachMin`..`reachMax` on
// regardless.
struct MeasuredJump {
    JumpKind kind = JumpKind::Other;
    JumpChoice choice;
    float reachMin = 0.0f;
    float reachMax = 0.0f;
    float takeoffRoom = 0.3f;
    float gapReach = 0.0f;
    std::vector<JumpKind> after;
    float riseMin = -0.05f;
    float riseMax = 0.05f;
    float edgeMin = -std::numeric_limits<float>::infinity();
    float edgeMax = std::numeric_limits<float>::infinity();

    bool StepUp() const { return riseMin > 0.05f; }
    bool Follows(JumpKind last) const;
};

// The classic hero's measured jumps (60 fps frames, 50 Hz physics, pressed
// on a frame a physics step ends on, as EndsOnStep tells).
const std::vector<MeasuredJump>& MeasuredJumps();

}  // namespace Game::Autoplay
