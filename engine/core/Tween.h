#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Easing.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Math.h"

namespace Engine {

// Restart: every loop runs start -> end. Yoyo: every other loop runs back.
// Incremental: every loop continues from where the previous one ended.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

class TweenScheduler;
struct TweenAccess;
namespace detail {
struct TweenNode;
}

// A handle on one tween or sequence. Cheap to copy; every call on a tween
// that has ended (completed or killed) does nothing, so holders never dangle.
// Settings are meant to be made right after creation, before the first frame
// the tween runs in. A tween starts in the first scheduler tick after it is
// created (the Routines phase of the current frame, unless created inside
// that tick); its start value is read at that moment (after its delay).
// Default ease: OutQuad for tweens, Linear for sequences.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active and not paused

    TweenHandle& SetEase(Ease ease);
    // Eases by a curve: progress p samples the curve at p * (time of its last key).
    TweenHandle& SetEase(const AnimationCurve& curve);
    // loops: how many times it runs (-1 for ever).
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetId(int id);
    TweenHandle& SetId(std::string id);
    // The object the tween works on, for TweenScheduler::KillTarget.
    TweenHandle& SetTarget(const void* target);
    // true: runs on unscaled time (keeps going while the game is paused).
    TweenHandle& SetUpdate(bool ignoreTimeScale);
    // The duration given at creation becomes a speed (units, or degrees, per second).
    TweenHandle& SetSpeedBased(bool speedBased = true);
    TweenHandle& SetDelay(float seconds);
    // The end value is an offset from the start value.
    TweenHandle& SetRelative(bool relative = true);

    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnStepComplete(std::function<void()> fn);  // at the end of every loop
    TweenHandle& OnComplete(std::function<void()> fn);      // once, when it ends by itself or is completed
    TweenHandle& OnKill(std::function<void()> fn);          // once, whenever it ends (after OnComplete)

    // Ends it; with `complete` it first jumps to its end state and runs OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // Seconds of one loop (or of all loops; -1 for endless).
    float Duration(bool includeLoops = true) const;
    float Elapsed() const;
    int CompletedLoops() const;

protected:
    friend class TweenScheduler;
    friend class TweenSequence;
    friend struct TweenAccess;
    explicit TweenHandle(std::weak_ptr<detail::TweenNode> node) : m_node(std::move(node)) {}
    std::weak_ptr<detail::TweenNode> m_node;
};

// Tweens placed on one timeline. A tween put into a sequence is run by it
// (its own time-scale setting and delay still count; ids do not).
class TweenSequence : public TweenHandle {
public:
    TweenSequence() = default;
    // At the end of the timeline.
    TweenSequence& Append(const TweenHandle& tween);
    // At the start time of the most recently added item.
    TweenSequence& Join(const TweenHandle& tween);
    TweenSequence& Insert(float atSeconds, const TweenHandle& tween);
    TweenSequence& AppendInterval(float seconds);
    TweenSequence& AppendCallback(std::function<void()> fn);
    TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);

private:
    friend class TweenScheduler;
    explicit TweenSequence(std::weak_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}
};

// Runs the tweens of one frame loop, in the Routines phase after the
// routines. Stepping running tweens does not allocate.
class TweenScheduler final : public FrameLoopExtension {
public:
    explicit TweenScheduler(FrameLoop* loop = nullptr);
    ~TweenScheduler() override;  // ends every tween without callbacks
    TweenScheduler(const TweenScheduler&) = delete;
    TweenScheduler& operator=(const TweenScheduler&) = delete;

    TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
    TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    // Shortest way to `end`.
    TweenHandle To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                   float duration);
    // Turns through Euler angles from the current ones to `endEuler` (degrees,
    // beyond 360 allowed: 0 -> 720 about Y spins twice).
    TweenHandle ToEuler(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Vector3 endEuler,
                        float duration);
    // Along straight segments from the current position through `points`.
    TweenHandle Path(std::function<Vector3()> get, std::function<void(Vector3)> set, std::vector<Vector3> points,
                     float duration);
    // A value from `from` to `to`, handed to `onValue`.
    TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Calls `fn` after `seconds`; give it an id to cancel it with Kill(id).
    TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);
    TweenSequence Sequence();

    // Kill the running top-level tweens with that id / target; answer how many.
    int Kill(int id, bool complete = false);
    int Kill(std::string_view id, bool complete = false);
    int KillTarget(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    bool IsTweening(int id) const;
    bool IsTweening(std::string_view id) const;
    size_t ActiveCount() const;

    // One step; the loop's hook calls it with Time::deltaTime and unscaledDeltaTime.
    void Tick(float scaledDelta, float unscaledDelta);

    // Used by handles.
    void KillNode(detail::TweenNode& node, bool complete);

private:
    TweenHandle Add(std::shared_ptr<detail::TweenNode> node, float duration);
    template <typename Match>
    int KillMatching(Match match, bool complete);
    void Compact();

    FrameLoop* m_loop = nullptr;
    HookHandle m_hook;
    std::vector<std::shared_ptr<detail::TweenNode>> m_active;
    int m_depth = 0;  // > 0 while callbacks may run: entries are marked, not erased
    bool m_dirty = false;
};

// The scheduler of FrameLoop::Current(), created and hooked on first use.
// With no loop it logs an error and answers a scheduler that is never ticked.
TweenScheduler& Tweens();

// Tweens().DelayedCall(...): a delayed action, cancelled with Tweens().Kill(id).
inline TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false) {
    return Tweens().DelayedCall(seconds, std::move(fn), ignoreTimeScale);
}

}  // namespace Engine
