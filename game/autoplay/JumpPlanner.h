#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/autoplay/MeasuredJump.h"

namespace Game::Autoplay {

// A stretch of course the hero can stand on, along +z: from `near` to `far`
// at height `top` (metres, world).
struct CourseSpan {
    float near = 0.0f;
    float far = 0.0f;
    float top = 0.0f;
};

// The span `z` lies on; -1 when none.
int SpanAt(std::span<const CourseSpan> course, float z);

// Picks the next jump of a stand from measured jumps. Every jump it takes
// follows the kind of the last one as measured, keeps its take-off room,
// and lands, in every measured outcome, on a span with a margin to spare at
// both ends (over a gap: within its gap reach). Of those it takes the one
// that gets the hero furthest on average (onto a further span, or to the
// finish on the last one), looking `depth` jumps ahead with each landing
// sampled at `samples` points; then the one with the most room. When none
// gets the hero on, it tries once more with the fallback's looser margin,
// take-off room and gap reach; else nothing.
class JumpPlanner {
public:
    struct Rules {
        float margin;        // m kept clear of a span's ends
        float takeoffScale;  // of each jump's take-off room
        float gapScale;      // of each jump's gap reach
    };
    struct Options {
        Rules rules{0.1f, 1.0f, 1.0f};
        // The edges of what was measured: about one take-off in two or three goes wrong there.
        Rules fallback{0.0f, 0.5f, 1.05f};
        int depth = 4;
        int samples = 5;
    };

    JumpPlanner() : JumpPlanner(MeasuredJumps(), Options{}) {}
    JumpPlanner(std::vector<MeasuredJump> jumps, Options options);

    // `course`: spans in order of `near`; `z`: the hips; `last`: the kind of
    // the jump that brought the hero here; `finishZ`: where the finish begins
    // (on the last span). The hero stands as the jumps were measured: tall,
    // facing along +z.
    std::optional<MeasuredJump> Plan(std::span<const CourseSpan> course, float z, JumpKind last,
                                     float finishZ) const;
    // Every jump that gets the hero on, best first (Plan's is the first).
    std::vector<MeasuredJump> Choices(std::span<const CourseSpan> course, float z, JumpKind last,
                                      float finishZ) const;

private:
    // The span `jump` from `z` on span `from` lands on when all of `lo`..`hi`
    // is safe there, and the room it leaves; -1 when not.
    int Landing(std::span<const CourseSpan> course, const MeasuredJump& jump, int from, float z, float lo, float hi,
                float& room) const;
    // Spans passed, the finish counting one more.
    int Rank(std::span<const CourseSpan> course, int span, float z, float finishZ) const;
    // The best expected rank of a stand at `z` on `span`, plus a little for
    // the room of the landing that gets it there.
    // Given `scored`, the stand's own jumps that get the hero on go there with their scores.
    float Best(std::span<const CourseSpan> course, int span, float z, JumpKind last, float finishZ, int depth,
               std::vector<std::pair<float, const MeasuredJump*>>* scored) const;

    std::vector<MeasuredJump> m_jumps;
    Options m_options;
    // For the Plan under way.
    mutable Rules m_rules{0.0f, 1.0f, 1.0f};
    mutable std::unordered_map<int64_t, float> m_memo;  // (depth, last, span, z in cm) -> Best
};

}  // namespace Game::Autoplay
