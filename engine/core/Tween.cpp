/*
 * Moves values from a start to an end over time, driven by the scheduler's Tick. Tick advances a
 * node's elapsed time and calls Goto, which turns the time into a loop number and an eased
 * fraction and passes them to the node's Apply. Handles hold only weak references; the scheduler
 * or a sequence keeps the node alive. Placing a tween in a sequence takes it from the scheduler,
 * and from then on the sequence's Apply calls its Goto. Callbacks may add or kill tweens, so
 * m_depth puts off erasing from m_active until the outermost call ends.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// Summed frame times carry float rounding; 60 frames of 1/60 s are one second.
constexpr double kTimeTolerance = 1e-5;
// Larger than any elapsed time, so the end check in Tick never succeeds for an endless tween.
constexpr double kEndless = std::numeric_limits<double>::infinity();
}  // namespace

namespace detail {

// Settings and progress of one tween. Derived types supply the value part through Capture,
// Distance and Apply, while this base does the timing. Goto works from an absolute time, not a
// step, so both the scheduler and a sequence can drive the same node.
struct TweenNode {
    virtual ~TweenNode() = default;

    // Settings.
    float duration = 0.0f;  // one loop, seconds (a speed until resolved when speed-based)
    // Either -1 for endless or at least 1; SetLoops keeps it in that range.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    // When set, it takes the place of ease in EaseAt.
    std::optional<AnimationCurve> curve;
    float delay = 0.0f;
    bool speedBased = false;
    bool relative = false;
    bool ignoreTimeScale = false;
    // A separate flag, because 0 is a usable id and also the default of intId.
    bool hasIntId = false;
    int intId = 0;
    std::string stringId;
    bool hasStringId = false;
    const void* target = nullptr;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    TweenScheduler* scheduler = nullptr;
    // Once set, the scheduler skips the node and drops it from m_active, and Kill on its handle is
    // refused.
    bool inSequence = false;
    bool started = false;
    bool killed = false;
    bool paused = false;
    // Seconds on the tween's own clock, delay included. Tick and KillNode write it; Goto does not.
    double elapsed = 0.0;
    // How many loops have been reported through onStepComplete.
    int completedLoops = 0;
    // The loop last passed to Apply. -1 means none yet, which keeps Goto from calling BeginLoop
    // for the first loop.
    int appliedLoop = -1;

    // Delay plus all loops: a delay of 1 with 3 loops of 2 seconds gives 7. A zero duration is
    // tested first, so even an endless tween of no length ends after its delay.
    double FullDuration() const {
        if (duration <= 0.0f) return delay;
        return loops < 0 ? kEndless : delay + static_cast<double>(duration) * loops;
    }

    float EaseAt(float u) const {
        if (curve) {
            // The fraction is stretched over the curve's own time range: with a last key at 2, u =
            // 0.5 reads the curve at 1. A curve without keys is read at 0.
            float last = curve->Keys().empty() ? 0.0f : curve->Keys().back().time;
            return curve->Evaluate(u * last);
        }
        return Easing::Evaluate(ease, u);
    }

    void StartIfNeeded() {
        if (started) return;
        started = true;
        // Capture has to come before Distance, which measures the change found by Capture. Reading
        // the start value here and not at creation lets a delayed tween begin from wherever the
        // value is by then.
        Capture();
        if (speedBased) {
            const float speed = duration;
            // The duration field held a speed until now: a distance of 10 at speed 4 becomes 2.5
            // seconds. A speed of zero or less gives no length, so the tween jumps to its end.
            duration = speed > 0.0f ? Distance() / speed : 0.0f;
            speedBased = false;
        }
        if (onStart) onStart();
    }

    // Puts the tween at `t` seconds from its start (delay included).
    void Goto(double t) {
        // Time left after the delay. The small negative margin below lets a time that rounding
        // left just short of the delay count as started.
        const double local = t - delay;
        if (local < -kTimeTolerance * 0.1) return;  // still in its delay
        StartIfNeeded();
        int loop = 0;
        double within = 0.0;
        int finished = 0;
        if (duration <= 0.0f) {
            // Without a length there is nothing to interpolate, so the last loop is applied at its
            // end. With 3 loops, loop is 2 and finished is 3; a Yoyo tween of 2 loops thus lands
            // back on its start.
            loop = loops < 0 ? 0 : std::max(0, loops - 1);
            within = 1.0;
            finished = loops < 0 ? 0 : std::max(1, loops);
        } else {
            const double d = duration;
            // Example with d = 0.5, 3 loops and local = 0.8: count is 1, within is (0.8 - 0.5) /
            // 0.5 = 0.6, and one loop is finished. The tolerance makes a local of 0.499995 count
            // as a full loop.
            double count = std::floor((local + kTimeTolerance) / d);
            if (count < 0) count = 0;
            // Past the last loop the position stays at the end of that loop instead of wrapping to
            // the start of a further one.
            if (loops >= 0 && count >= loops) {
                loop = loops - 1;
                within = 1.0;
                finished = loops;
            } else {
                loop = static_cast<int>(count);
                // The tolerance can round count up while local is still slightly below count * d,
                // so the fraction may come out just under 0 and needs the clamp.
                within = std::clamp((local - count * d) / d, 0.0, 1.0);
                finished = loop;
            }
        }
        if (loop != appliedLoop) {
            // Runs on a change of loop, before the new loop's value is applied. A jump over
            // several loops calls it once, with the loop that is reached.
            if (appliedLoop >= 0) BeginLoop(loop);
            appliedLoop = loop;
        }
        // Yoyo runs odd loops from end to start by mirroring the fraction before easing, so 0.6 of
        // the way through loop 1 is eased at 0.4.
        const bool backward = loopType == LoopType::Yoyo && (loop % 2) == 1;
        float u = static_cast<float>(within);
        if (backward) u = 1.0f - u;
        Apply(EaseAt(u), loop, backward);
        // One long step may finish several loops, and each gets its own call: going from 0.4 to
        // 1.6 seconds with endless 0.5 second loops reports three.
        while (completedLoops < finished) {
            ++completedLoops;
            if (onStepComplete) onStepComplete();
        }
    }

    virtual void Capture() {}
    // Length of the way from start to end, valid only after Capture. StartIfNeeded divides it by
    // the speed.
    virtual float Distance() const { return 0.0f; }
    virtual void BeginLoop(int /*loop*/) {}
    // A curve can take eased outside 0..1, so an implementation must either extrapolate or clamp
    // it. Loop is the zero-based loop number, which Incremental nodes use to build on earlier
    // loops.
    virtual void Apply(float eased, int loop, bool backward) = 0;
};

namespace {

// --- value tweens ------------------------------------------------------------

float Magnitude(float v) { return std::fabs(v); }
float Magnitude(const Vector3& v) { return glm::length(v); }
// Alpha counts like the other channels, so a pure fade from 1 to 0 has distance 1 and works with a
// speed.
float Magnitude(const Color& c) { return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a); }
Color operator+(const Color& a, const Color& b) { return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
Color operator-(const Color& a, const Color& b) { return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a); }
Color operator*(const Color& a, float f) { return Color(a.r * f, a.g * f, a.b * f, a.a * f); }

// Tween of a type that can be added, subtracted and scaled. The setter gets start + change * f, so
// an eased value beyond 1 passes the end value.
template <typename T>
struct ValueNode final : TweenNode {
    std::function<T()> get;
    std::function<void(T)> set;
    T endParam{}, start{}, change{};

    void Capture() override {
        start = get ? get() : T{};
        // With start 2 and endParam 3, a relative tween ends at 5 and an absolute one at 3.
        // Without a getter the start is the type's default value.
        T end = relative ? start + endParam : endParam;
        change = end - start;
    }
    float Distance() const override { return Magnitude(change); }
    void Apply(float eased, int loop, bool) override {
        float f = eased;
        // Each loop adds the whole change again: from 0 to 10, loop 2 at an eased 0.5 gives f =
        // 2.5 and the value 25.
        if (loopType == LoopType::Incremental) f += static_cast<float>(loop);
        if (set) set(start + change * f);
    }
};

// Interpolates the angles themselves and builds the rotation last, so a change of more than a full
// turn is really turned through. QuaternionNode only knows the two orientations.
struct EulerNode final : TweenNode {
    std::function<Quaternion()> get;
    std::function<void(Quaternion)> set;
    Vector3 endParam{0.0f}, start{0.0f}, change{0.0f};

    void Capture() override {
        start = get ? EulerAngles(get()) : Vector3(0.0f);
        Vector3 end = relative ? start + endParam : endParam;
        change = end - start;
    }
    float Distance() const override { return glm::length(change); }
    void Apply(float eased, int loop, bool) override {
        float f = eased;
        if (loopType == LoopType::Incremental) f += static_cast<float>(loop);
        if (set) set(Euler(start + change * f));
    }
};

struct QuaternionNode final : TweenNode {
    std::function<Quaternion()> get;
    std::function<void(Quaternion)> set;
    Quaternion endParam{1, 0, 0, 0}, start{1, 0, 0, 0}, end{1, 0, 0, 0}, delta{1, 0, 0, 0};
    Quaternion loopStart{1, 0, 0, 0};
    int loopStartIndex = 0;

    void Capture() override {
        start = get ? get() : Quaternion(1, 0, 0, 0);
        end = relative ? start * endParam : endParam;
        // Defined so that delta * start is end. Multiplying end by it once more gives the end of
        // the next Incremental loop.
        delta = end * glm::inverse(start);
        loopStart = start;
        loopStartIndex = 0;
    }
    float Distance() const override { return Angle(start, end); }
    void Apply(float eased, int loop, bool) override {
        Quaternion from = start, to = end;
        if (loopType == LoopType::Incremental) {
            // Each loop turns by the same rotation again; advance the cached start.
            while (loopStartIndex < loop) {
                // Normalising at each step keeps rounding errors from building up over many loops.
                loopStart = glm::normalize(delta * loopStart);
                ++loopStartIndex;
            }
            from = loopStart;
            to = glm::normalize(delta * loopStart);
        }
        if (set) set(SlerpUnclamped(from, to, eased));
    }
};

// Follows straight segments through the points at an even pace along the arc length, whatever the
// spacing of the points. The loop number is not used, so Incremental loops behave like Restart.
struct PathNode final : TweenNode {
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    std::vector<Vector3> points;      // the path after the start position
    std::vector<Vector3> waypoints;   // start followed by points
    std::vector<float> cumulative;    // arc length at each waypoint
    void Capture() override {
        waypoints.clear();
        cumulative.clear();
        waypoints.push_back(get ? get() : Vector3(0.0f));
        // Relative points are offsets from the start position, not from the point before them.
        for (const auto& p : points) waypoints.push_back(relative ? waypoints.front() + p : p);
        cumulative.push_back(0.0f);
        for (size_t i = 1; i < waypoints.size(); ++i)
            cumulative.push_back(cumulative.back() + glm::length(waypoints[i] - waypoints[i - 1]));
    }
    float Distance() const override { return cumulative.empty() ? 0.0f : cumulative.back(); }
    void Apply(float eased, int, bool) override {
        if (!set || waypoints.empty()) return;
        const float total = cumulative.back();
        // A path without length has no segment to divide by, so the value goes straight to the
        // last waypoint.
        if (total <= 0.0f || waypoints.size() == 1) {
            set(waypoints.back());
            return;
        }
        // The clamp keeps an overshooting ease on the path. With segments of 3 and 1, cumulative
        // is 0, 3, 4; eased 0.9 gives at = 3.6, which selects i = 2 and f = 0.6.
        const float at = std::clamp(eased, 0.0f, 1.0f) * total;
        auto it = std::upper_bound(cumulative.begin(), cumulative.end(), at);
        // At the very end no entry is greater than at, so the last segment is taken.
        size_t i = it == cumulative.end() ? cumulative.size() - 1 : static_cast<size_t>(it - cumulative.begin());
        if (i == 0) i = 1;
        const float segment = cumulative[i] - cumulative[i - 1];
        const float f = segment > 0.0f ? (at - cumulative[i - 1]) / segment : 1.0f;
        set(LerpUnclamped(waypoints[i - 1], waypoints[i], f));
    }
};

// No value: intervals and delayed calls.
struct EmptyNode final : TweenNode {
    void Apply(float, int, bool) override {}
};

// Has no length, so the first Goto already counts as its end. A sequence keeps calling Goto on
// items whose start has passed; the fired flag stops the function from running again until
// ResetItem clears it.
struct CallbackNode final : TweenNode {
    std::function<void()> fn;
    bool fired = false;
    void Apply(float, int, bool backward) override {
        if (fired || backward) return;
        fired = true;
        if (fn) fn();
    }
};

}  // namespace

// A tween whose value is a position on a timeline of child tweens. Its own duration is derived
// from the items, and its loops, delay and ease act on the timeline as a whole.
struct SequenceNode final : TweenNode {
    struct Item {
        std::shared_ptr<TweenNode> node;
        double start = 0.0;
        // Full length of the item, with its delay and all its loops.
        double length = 0.0;
        // Set once the item's onComplete stage is reached, so it is not repeated on later ticks of
        // the same loop.
        bool done = false;
    };
    std::vector<Item> items;
    double lastStart = 0.0;

    // A linear ease makes timeline time equal real time; another ease would speed up and slow down
    // all the items together.
    SequenceNode() { ease = Ease::Linear; }

    void Recompute() {
        double total = 0.0;
        // Items may overlap, so the latest end counts and not the sum: 0 to 2 and 1 to 4 give a
        // length of 4.
        for (const auto& item : items) total = std::max(total, item.start + item.length);
        duration = static_cast<float>(total);
    }

    void BeginLoop(int) override {
        // A new loop rewinds the items (latest first, so the earliest wins) and re-arms callbacks.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            it->done = false;
            ResetItem(*it->node);
            if (it->node->started) it->node->Goto(0.0);
        }
    }

    // Clears progress down through nested sequences but leaves started alone, so the items keep
    // the start values they captured the first time.
    static void ResetItem(TweenNode& node) {
        node.completedLoops = 0;
        node.appliedLoop = -1;
        if (auto* callback = dynamic_cast<CallbackNode*>(&node)) callback->fired = false;
        if (auto* sequence = dynamic_cast<SequenceNode*>(&node)) {
            for (auto& item : sequence->items) {
                item.done = false;
                ResetItem(*item.node);
            }
        }
    }

    void Apply(float eased, int, bool backward) override {
        const double tau = static_cast<double>(eased) * duration;
        if (!backward) {
            for (auto& item : items) {
                // Items the timeline has not reached stay untouched and unstarted, so each
                // captures its start value only when its turn comes. This lets a second tween of
                // the same value continue from where the first one ended.
                if (tau + kTimeTolerance < item.start) continue;
                TweenNode& node = *item.node;
                if (node.killed) continue;
                // Limited to the item's length, so an item that a long frame skips past still gets
                // its exact end value.
                const double local = std::min(tau - item.start, item.length);
                node.Goto(std::max(0.0, local));
                if (!item.done && local + kTimeTolerance >= item.length) {
                    item.done = true;
                    if (node.onComplete) node.onComplete();
                }
            }
        } else {
            // Going back, the items run in reverse order and those not yet reached are held at
            // their start, so for a shared value the item added first has the last word.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                TweenNode& node = *it->node;
                if (!node.started || node.killed) continue;
                node.Goto(std::clamp(tau - it->start, 0.0, it->length));
            }
        }
    }
};

}  // namespace detail

using detail::TweenNode;

namespace {
// Only the address matters: it is the key under which the frame loop stores the scheduler.
const char kSchedulerKey = 0;
}

// --- handle ------------------------------------------------------------------

#define TWEEN_SETTER(body)                \
    if (auto node = m_node.lock()) { body; } \
    return *this

bool TweenHandle::IsActive() const {
    auto node = m_node.lock();
    return node && !node->killed;
}
bool TweenHandle::IsPlaying() const {
    auto node = m_node.lock();
    return node && !node->killed && !node->paused;
}
// Like the other setters, it does nothing when the node is gone and still returns the handle, so
// call chains keep working. The curve is dropped because EaseAt would prefer it.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    TWEEN_SETTER(node->ease = ease; node->curve.reset());
}
TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    TWEEN_SETTER(node->curve = curve);
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    // SetLoops(0) gives one loop and SetLoops(-5) gives -1.
    TWEEN_SETTER(node->loops = loops < 0 ? -1 : std::max(loops, 1); node->loopType = type);
}
TweenHandle& TweenHandle::SetId(int id) {
    TWEEN_SETTER(node->intId = id; node->hasIntId = true);
}
TweenHandle& TweenHandle::SetId(std::string id) {
    TWEEN_SETTER(node->stringId = std::move(id); node->hasStringId = true);
}
TweenHandle& TweenHandle::SetTarget(const void* target) {
    TWEEN_SETTER(node->target = target);
}
TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) {
    TWEEN_SETTER(node->ignoreTimeScale = ignoreTimeScale);
}
TweenHandle& TweenHandle::SetSpeedBased(bool speedBased) {
    // Ignored after the start, when the duration has already been turned from a speed into
    // seconds.
    TWEEN_SETTER(if (!node->started) node->speedBased = speedBased);
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Negative, infinite and NaN delays become 0.
    TWEEN_SETTER(node->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    // Only Capture reads this flag, so a change after the start could have no effect.
    TWEEN_SETTER(if (!node->started) node->relative = relative);
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    TWEEN_SETTER(node->onStart = std::move(fn));
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    TWEEN_SETTER(node->onUpdate = std::move(fn));
}
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
    TWEEN_SETTER(node->onStepComplete = std::move(fn));
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    TWEEN_SETTER(node->onComplete = std::move(fn));
}
TweenHandle& TweenHandle::OnKill(std::function<void()> fn) {
    TWEEN_SETTER(node->onKill = std::move(fn));
}
#undef TWEEN_SETTER

void TweenHandle::Kill(bool complete) {
    auto node = m_node.lock();
    // Testing killed first also protects handles that outlive the scheduler: its destructor marks
    // the nodes, so the scheduler pointer is not used afterwards.
    if (!node || node->killed) return;
    if (node->inSequence) {
        Log::Warning("Tween kill skipped: it is run by a sequence");
        return;
    }
    if (node->scheduler) node->scheduler->KillNode(*node, complete);
}
void TweenHandle::Pause() {
    // Tick skips a paused node entirely, so its elapsed time stands still, in the delay too.
    if (auto node = m_node.lock()) node->paused = true;
}
void TweenHandle::Play() {
    if (auto node = m_node.lock()) node->paused = false;
}
float TweenHandle::Duration(bool includeLoops) const {
    auto node = m_node.lock();
    if (!node) return 0.0f;
    if (!includeLoops) return node->duration;
    // The delay is left out: 3 loops of 2 seconds answer 6 whatever the delay, and an endless
    // tween answers -1.
    double full = node->FullDuration() - node->delay;
    return std::isinf(full) ? -1.0f : static_cast<float>(full);
}
float TweenHandle::Elapsed() const {
    auto node = m_node.lock();
    return node ? static_cast<float>(node->elapsed) : 0.0f;
}
int TweenHandle::CompletedLoops() const {
    auto node = m_node.lock();
    return node ? node->completedLoops : 0;
}

// --- sequence ----------------------------------------------------------------

namespace {
detail::SequenceNode* AsSequence(const std::shared_ptr<TweenNode>& node) {
    return dynamic_cast<detail::SequenceNode*>(node.get());
}

// Takes `tween` out of the scheduler's hands into the sequence at `at`.
bool Place(const std::weak_ptr<TweenNode>& sequenceRef, std::weak_ptr<TweenNode> childRef, double at, bool join) {
    auto sequenceNode = sequenceRef.lock();
    auto* sequence = sequenceNode ? AsSequence(sequenceNode) : nullptr;
    auto child = childRef.lock();
    if (!sequence || sequence->killed) return false;
    // Start times and total length must stay fixed once the timeline runs, so items are only
    // accepted before that.
    if (sequence->started) {
        Log::Warning("Sequence change skipped: the sequence has already started");
        return false;
    }
    // A child may have one driver only and must not have captured its start yet. The last test
    // keeps a sequence from containing itself.
    if (!child || child->killed || child->inSequence || child->started || child.get() == sequence) {
        Log::Warning("Sequence item skipped: the tween is gone, running, or in another sequence");
        return false;
    }
    // The scheduler's list still holds the child; the next Tick sees this flag and has it removed.
    child->inSequence = true;
    if (child->speedBased) child->StartIfNeeded();  // a speed needs the start value to become a length
    const double start = join ? sequence->lastStart : at;
    detail::SequenceNode::Item item;
    item.node = child;
    item.start = std::max(0.0, start);
    const double full = child->FullDuration();
    if (std::isinf(full)) {
        Log::Warning("Sequence item with endless loops runs one loop");
        // An endless item would give the sequence an infinite length, and nothing after it could
        // ever start.
        child->loops = 1;
    }
    item.length = child->FullDuration();
    sequence->items.push_back(std::move(item));
    // Remembered for Join: after appending A of 2 seconds and B of 1, lastStart is 2, so a joined
    // C starts together with B.
    sequence->lastStart = std::max(0.0, start);
    sequence->Recompute();
    return true;
}

double SequenceEnd(const std::weak_ptr<TweenNode>& ref) {
    auto node = ref.lock();
    auto* sequence = node ? AsSequence(node) : nullptr;
    return sequence ? sequence->duration : 0.0;
}
}  // namespace

// Access to a handle's node for the sequence helpers.
struct TweenAccess {
    static std::weak_ptr<TweenNode> Of(const TweenHandle& handle) { return handle.m_node; }
};

TweenSequence& TweenSequence::Append(const TweenHandle& tween) {
    Place(m_node, TweenAccess::Of(tween), SequenceEnd(m_node), false);
    return *this;
}
TweenSequence& TweenSequence::Join(const TweenHandle& tween) {
    Place(m_node, TweenAccess::Of(tween), 0.0, true);
    return *this;
}
TweenSequence& TweenSequence::Insert(float atSeconds, const TweenHandle& tween) {
    // This also moves the join point, so a Join that follows starts at the same time.
    Place(m_node, TweenAccess::Of(tween), atSeconds, false);
    return *this;
}
TweenSequence& TweenSequence::AppendInterval(float seconds) {
    auto node = std::make_shared<detail::EmptyNode>();
    node->duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    node->ease = Ease::Linear;
    // The interval is an ordinary item, so a Join right after it starts with the interval and not
    // at its end.
    Place(m_node, node, SequenceEnd(m_node), false);
    return *this;
}
TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
    return InsertCallback(static_cast<float>(SequenceEnd(m_node)), std::move(fn));
}
TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    auto node = std::make_shared<detail::CallbackNode>();
    node->fn = std::move(fn);
    // A callback does not move the join point.
    auto sequenceNode = m_node.lock();
    auto* sequence = sequenceNode ? AsSequence(sequenceNode) : nullptr;
    const double keepJoin = sequence ? sequence->lastStart : 0.0;
    // Place has moved the join point to the callback, so it is put back. A callback beyond the
    // current end still lengthens the sequence.
    if (Place(m_node, node, atSeconds, false) && sequence) sequence->lastStart = keepJoin;
    return *this;
}

// --- scheduler ---------------------------------------------------------------

TweenScheduler::TweenScheduler(FrameLoop* loop) : m_loop(loop) {
    // Room for 256 pointers up front; with fewer tweens, adding one does not reallocate. Without a
    // loop nothing is hooked, and the owner has to call Tick.
    m_active.reserve(256);
    if (m_loop)
        m_hook = m_loop->AddHook(
            FramePhase::Routines, [this] { Tick(Time::deltaTime, Time::unscaledDeltaTime); }, 1000);
}

TweenScheduler::~TweenScheduler() {
    // The hook captures this, so it must be gone before the scheduler is.
    if (m_loop) m_loop->RemoveHook(m_hook);
    for (auto& node : m_active) node->killed = true;
}

TweenHandle TweenScheduler::Add(std::shared_ptr<TweenNode> node, float duration) {
    if (!std::isfinite(duration) || duration < 0.0f) {
        Log::Error("Tween duration {} is invalid; using 0", duration);
        duration = 0.0f;
    }
    node->duration = duration;
    node->scheduler = this;
    m_active.push_back(node);
    return TweenHandle(node);
}

TweenHandle TweenScheduler::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    auto node = std::make_shared<detail::ValueNode<float>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endParam = end;
    return Add(node, duration);
}

TweenHandle TweenScheduler::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                               float duration) {
    auto node = std::make_shared<detail::ValueNode<Vector3>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endParam = end;
    return Add(node, duration);
}

TweenHandle TweenScheduler::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    auto node = std::make_shared<detail::ValueNode<Color>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endParam = end;
    return Add(node, duration);
}

TweenHandle TweenScheduler::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                               float duration) {
    auto node = std::make_shared<detail::QuaternionNode>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endParam = end;
    return Add(node, duration);
}

TweenHandle TweenScheduler::ToEuler(std::function<Quaternion()> get, std::function<void(Quaternion)> set,
                                    Vector3 endEuler, float duration) {
    auto node = std::make_shared<detail::EulerNode>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endParam = endEuler;
    return Add(node, duration);
}

TweenHandle TweenScheduler::Path(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                 std::vector<Vector3> points, float duration) {
    auto node = std::make_shared<detail::PathNode>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->points = std::move(points);
    // Paths start out linear for an even pace, where value tweens begin with OutQuad.
    node->ease = Ease::Linear;
    return Add(node, duration);
}

TweenHandle TweenScheduler::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    auto node = std::make_shared<detail::ValueNode<float>>();
    // The start is a fixed number, so nothing is read from outside when the tween begins.
    node->get = [from] { return from; };
    node->set = std::move(onValue);
    node->endParam = to;
    return Add(node, duration);
}

TweenHandle TweenScheduler::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
    auto node = std::make_shared<detail::EmptyNode>();
    node->ease = Ease::Linear;
    // The call is the completion of an empty tween: killing it without completing cancels the
    // call, and killing it with complete set makes the call at once.
    node->onComplete = std::move(fn);
    node->ignoreTimeScale = ignoreTimeScale;
    return Add(node, seconds);
}

TweenSequence TweenScheduler::Sequence() {
    auto node = std::make_shared<detail::SequenceNode>();
    // The length is 0 until items are placed. Place them before the next Tick, since a sequence
    // that is still empty and has no delay ends there.
    Add(node, 0.0f);
    return TweenSequence(node);
}

void TweenScheduler::KillNode(TweenNode& node, bool complete) {
    if (node.killed) return;
    // Held above 0 through the callbacks, so a nested kill cannot erase entries while an outer
    // loop is indexing m_active.
    ++m_depth;
    if (complete) {
        double end = node.FullDuration();
        // With 2 second loops and 3 of them completed, the tween jumps to 8 seconds plus its
        // delay, the end of the fourth loop.
        if (std::isinf(end))  // endless: complete the loop it is in
            end = node.delay + static_cast<double>(node.duration) * (node.completedLoops + 1);
        node.elapsed = end;
        node.Goto(end);
    }
    // Marked before onComplete and onKill run, so a callback that kills the same tween again
    // returns at the top.
    node.killed = true;
    m_dirty = true;
    if (complete && node.onComplete) node.onComplete();
    if (node.onKill) node.onKill();
    --m_depth;
    if (m_depth == 0) Compact();
}

template <typename Match>
int TweenScheduler::KillMatching(Match match, bool complete) {
    int count = 0;
    ++m_depth;
    // The count is fixed first, so tweens added by callbacks are not examined, even if they match.
    const size_t n = m_active.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenNode> node = m_active[i];  // keeps it alive through its callbacks
        if (node->killed || node->inSequence || !match(*node)) continue;
        KillNode(*node, complete);
        ++count;
    }
    --m_depth;
    if (m_depth == 0) Compact();
    return count;
}

int TweenScheduler::Kill(int id, bool complete) {
    return KillMatching([id](const TweenNode& n) { return n.hasIntId && n.intId == id; }, complete);
}
int TweenScheduler::Kill(std::string_view id, bool complete) {
    return KillMatching([id](const TweenNode& n) { return n.hasStringId && n.stringId == id; }, complete);
}
int TweenScheduler::KillTarget(const void* target, bool complete) {
    // Tweens without a target hold null, so a null argument would otherwise match all of them.
    if (!target) return 0;
    return KillMatching([target](const TweenNode& n) { return n.target == target; }, complete);
}
void TweenScheduler::KillAll(bool complete) {
    KillMatching([](const TweenNode&) { return true; }, complete);
}

bool TweenScheduler::IsTweening(int id) const {
    return std::any_of(m_active.begin(), m_active.end(), [id](const auto& n) {
        // A paused tween still counts; one that a sequence has taken over does not.
        return !n->killed && !n->inSequence && n->hasIntId && n->intId == id;
    });
}
bool TweenScheduler::IsTweening(std::string_view id) const {
    return std::any_of(m_active.begin(), m_active.end(), [id](const auto& n) {
        return !n->killed && !n->inSequence && n->hasStringId && n->stringId == id;
    });
}
size_t TweenScheduler::ActiveCount() const {
    return static_cast<size_t>(std::count_if(m_active.begin(), m_active.end(),
                                             [](const auto& n) { return !n->killed && !n->inSequence; }));
}

void TweenScheduler::Compact() {
    if (!m_dirty) return;
    // Erasing only moves pointers; the vector keeps its capacity.
    std::erase_if(m_active, [](const std::shared_ptr<TweenNode>& n) { return n->killed || n->inSequence; });
    m_dirty = false;
}

void TweenScheduler::Tick(float scaledDelta, float unscaledDelta) {
    ++m_depth;
    const size_t n = m_active.size();  // tweens made during the tick start next tick
    for (size_t i = 0; i < n; ++i) {
        TweenNode* node = m_active[i].get();  // the vector may grow; the node stays put
        if (node->inSequence) {
            m_dirty = true;
            continue;
        }
        if (node->killed || node->paused) continue;
        // The time includes the delay, and the clock is chosen per tween, so one set to ignore the
        // time scale goes on while scaled time stands still.
        node->elapsed += node->ignoreTimeScale ? unscaledDelta : scaledDelta;
        const double full = node->FullDuration();
        node->Goto(std::min(node->elapsed, full));
        if (node->killed) continue;  // a callback killed it
        if (node->onUpdate) node->onUpdate();
        // Goto uses the same tolerance, so a tween ended a hair early here has already been put on
        // its exact end value.
        if (!node->killed && node->elapsed + kTimeTolerance >= full) {
            // Set before the callbacks, so from inside onComplete the handle already reads as
            // inactive.
            node->killed = true;
            m_dirty = true;
            if (node->onComplete) node->onComplete();
            if (node->onKill) node->onKill();
        }
    }
    --m_depth;
    if (m_depth == 0) Compact();
}

TweenScheduler& Tweens() {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) {
        // Made on the first call without a loop and kept until the program exits. It has no hook,
        // so its tweens are stored but not advanced.
        static TweenScheduler detached;
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Error("Tweens: no frame loop is running; tweens will not advance");
        }
        return detached;
    }
    // The cast relies on the key being private to this file: only a TweenScheduler is ever stored
    // under it.
    if (auto* found = loop->FindExtension(&kSchedulerKey)) return static_cast<TweenScheduler&>(*found);
    return static_cast<TweenScheduler&>(loop->AddExtension(&kSchedulerKey, std::make_unique<TweenScheduler>(loop)));
}

}  // namespace Engine
