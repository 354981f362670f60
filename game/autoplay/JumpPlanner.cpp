/*
 * Searches ahead through the measured jumps for the one that takes a stand furthest along a row of
 * spans. Choices finds the span, runs Best under the normal rules and, if no jump came out, again
 * under the fallback; Plan takes the first result. Best asks Landing where a jump comes down,
 * values the landing with Rank, and calls itself for landings that gain no rank. Landing reads
 * m_rules and Best reads m_memo, which Choices sets up before each pass, so a search has to start
 * there.
 */
#include "game/autoplay/JumpPlanner.h"

#include <algorithm>
#include <cmath>

namespace Game::Autoplay {

namespace {

// Each further jump a plan needs counts as this much less.
constexpr float kStepCost = 0.02f;
// Tops this close are one level; a step this close to the span before it touches it.
constexpr float kSameTop = 0.05f;

}  // namespace

int SpanAt(std::span<const CourseSpan> course, float z) {
    // Both ends count, so a z on an edge that two spans share belongs to the earlier one.
    for (size_t i = 0; i < course.size(); ++i)
        if (z >= course[i].near && z <= course[i].far) return static_cast<int>(i);
    return -1;
}

JumpPlanner::JumpPlanner(std::vector<MeasuredJump> jumps, Options options)
    : m_jumps(std::move(jumps)), m_options(std::move(options)) {
    m_options.depth = std::max(1, m_options.depth);
    // Best divides by samples - 1, and two points are the fewest that cover both ends of a
    // landing.
    m_options.samples = std::max(2, m_options.samples);
}

int JumpPlanner::Rank(std::span<const CourseSpan> course, int span, float z, float finishZ) const {
    // With three spans the ranks are 0, 1 and 2, then 3 past the finish; Best takes a rank equal
    // to the course's size as arrived.
    return span + (span == static_cast<int>(course.size()) - 1 && z >= finishZ ? 1 : 0);
}

int JumpPlanner::Landing(std::span<const CourseSpan> course, const MeasuredJump& jump, int from, float z, float lo,
                         float hi, float& room) const {
    const float m = m_rules.margin;
    const CourseSpan& here = course[from];
    if (here.far - z < jump.takeoffRoom * m_rules.takeoffScale) return -1;
    if (jump.StepUp()) {
        if (from + 1 >= static_cast<int>(course.size())) return -1;
        const CourseSpan& step = course[from + 1];
        const float rise = step.top - here.top, edge = step.near - z;
        if (step.near - here.far > kSameTop || rise < jump.riseMin || rise > jump.riseMax) return -1;
        if (edge < jump.edgeMin || edge > jump.edgeMax || hi > step.far - m) return -1;
        // Here room is the slack in the take-off window, not on the landing: a face 0.7 m ahead
        // with a window of 0.62 to 0.90 m gives 0.08 m.
        room = std::min(edge - jump.edgeMin, jump.edgeMax - edge);
        return from + 1;
    }
    if (lo >= here.near + m && hi <= here.far - m) {
        // On a span from 0 to 3 m, a landing from 1.84 to 2.18 m with a 0.1 m margin leaves
        // min(1.84, 0.82) - 0.1 = 0.72 m.
        room = std::min(lo - here.near, here.far - hi) - m;
        return from;
    }
    // Across the gap to the next span, when it is level with this one.
    if (jump.gapReach <= 0.0f || from + 1 >= static_cast<int>(course.size())) return -1;
    const CourseSpan& next = course[from + 1];
    // Reach counts from the hips, not from the edge: standing 0.6 m before a 0.3 m gap uses up 0.9
    // m of it.
    const float reach = jump.gapReach * m_rules.gapScale;
    if (std::abs(next.top - here.top) > kSameTop || next.near - z > reach) return -1;
    // Where the hips come to rest past the near edge does not matter: the feet are down by then.
    if (hi > next.far - m) return -1;
    room = std::min(next.far - hi - m, reach - (next.near - z));
    return from + 1;
}

float JumpPlanner::Best(std::span<const CourseSpan> course, int span, float z, JumpKind last, float finishZ,
                        int depth, std::vector<std::pair<float, const MeasuredJump*>>* scored) const {
    // The cast to uint32_t keeps a negative z from spilling its sign into the fields above. Stands
    // that round to the same centimetre share one score.
    const int64_t key = (static_cast<int64_t>(depth) << 48) | (static_cast<int64_t>(last) << 40) |
                        (static_cast<int64_t>(span) << 32) |
                        static_cast<uint32_t>(static_cast<int32_t>(std::lround(z * 100.0f)));
    if (!scored)
        if (auto it = m_memo.find(key); it != m_memo.end()) return it->second;
    const int here = Rank(course, span, z, finishZ);
    float best = static_cast<float>(here);
    if (here == static_cast<int>(course.size())) return best;  // at the finish: nothing left to do
    uint32_t tried = 0;  // kinds taken already: the first entry of a kind that follows `last` holds
    for (const MeasuredJump& jump : m_jumps) {
        const uint32_t bit = 1u << static_cast<uint32_t>(jump.kind);
        if ((tried & bit) || !jump.Follows(last)) continue;
        // Marked before Landing is asked, so a refused jump still uses up its kind, and a wider
        // entry of that kind later in the table is not tried.
        tried |= bit;
        const float lo = z + jump.reachMin, hi = z + jump.reachMax;
        float room = 0.0f;
        const int t = Landing(course, jump, span, z, lo, hi, room);
        if (t < 0) continue;
        // Room counts for less than a span, so getting on always comes first.
        const float bonus = 0.5f * std::clamp(room, 0.0f, 0.9f);
        float score = 0.0f;
        for (int i = 0; i < m_options.samples; ++i) {
            const float p = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(m_options.samples - 1);
            const int rank = Rank(course, t, p, finishZ);
            if (rank > here) score += static_cast<float>(rank) + bonus;
            else if (depth > 1) score += Best(course, t, p, jump.kind, finishZ, depth - 1, nullptr) - kStepCost;
            else score += static_cast<float>(rank) - kStepCost;
        }
        score /= static_cast<float>(m_options.samples);
        // A jump whose samples all lead nowhere averages 0.02 below the present rank, so it is
        // left out.
        if (scored && score > static_cast<float>(here)) scored->emplace_back(score, &jump);
        best = std::max(best, score);
    }
    m_memo[key] = best;
    return best;
}

std::vector<MeasuredJump> JumpPlanner::Choices(std::span<const CourseSpan> course, float z, JumpKind last,
                                               float finishZ) const {
    std::vector<MeasuredJump> choices;
    const int span = SpanAt(course, z);
    if (span < 0) return choices;
    for (const Rules& rules : {m_options.rules, m_options.fallback}) {
        m_rules = rules;
        // Scores hold for one set of rules, course and finish only, and the key contains none of
        // these.
        m_memo.clear();
        std::vector<std::pair<float, const MeasuredJump*>> scored;
        Best(course, span, z, last, finishZ, m_options.depth, &scored);
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [score, jump] : scored) choices.push_back(*jump);
        if (!choices.empty()) break;
    }
    return choices;
}

std::optional<MeasuredJump> JumpPlanner::Plan(std::span<const CourseSpan> course, float z, JumpKind last,
                                              float finishZ) const {
    std::vector<MeasuredJump> choices = Choices(course, z, last, finishZ);
    if (choices.empty()) return std::nullopt;
    return choices.front();
}

}  // namespace Game::Autoplay
