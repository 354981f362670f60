#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/FrameLoop.h"

namespace Engine {

class RoutineRunner;

// Identifies one started routine; stays valid (and reads "not running") after
// the routine ends. A default handle is empty.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {

enum class WaitKind : uint8_t { None, Frame, ScaledSeconds, RealSeconds, Until, EndOfFrame };

// What the innermost suspended routine of one started routine waits for. It
// lives in the outermost routine's frame, so waiting never allocates.
struct RoutineState {
    RoutineRunner* runner = nullptr;
    std::coroutine_handle<> leaf;  // the routine to resume (the innermost sub-routine)
    WaitKind wait = WaitKind::None;
    double due = 0.0;  // seconds on the wait's clock
    bool (*predicate)(void*) = nullptr;
    void* predicateContext = nullptr;
    uint64_t armedFrame = 0;       // runner frame stamp when the wait began
    uint64_t armedEndOfFrame = 0;  // runner end-of-frame stamp when the wait began
    bool failed = false;           // an exception escaped somewhere in the chain
};

void Arm(RoutineState& state, std::coroutine_handle<> leaf, WaitKind kind, double seconds = 0.0);

}  // namespace detail

// A routine: a coroutine that reads as a straight-line script over frames.
//   Engine::Routine Script() {
//       co_await Engine::WaitFrame();
//       co_await Engine::WaitSeconds(1.5f);      // scaled game time
//       co_await Engine::WaitRealSeconds(1.0f);  // ignores the time scale
//       co_await Engine::WaitUntil([&] { return ready; });
//       co_await Engine::WaitEndOfFrame();
//       co_await OtherRoutine();                 // runs a sub-routine to its end
//   }
// A routine does nothing until it is given to RoutineRunner::Start (or
// awaited by another routine). An exception escaping a routine is logged and
// ends the whole started routine, sub-routines and callers alike.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::RoutineState ownState;
        detail::RoutineState* state = &ownState;  // the outermost routine's state
        std::coroutine_handle<> continuation;     // the routine awaiting this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle handle) noexcept {
                promise_type& promise = handle.promise();
                if (promise.state->failed || !promise.continuation) return std::noop_coroutine();
                promise.state->leaf = promise.continuation;
                return promise.continuation;
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine runs it inside the caller until it ends.
    struct SubAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            promise_type& promise = child.promise();
            promise.state = parent.promise().state;
            promise.continuation = parent;
            promise.state->leaf = child;
            return child;
        }
        void await_resume() const noexcept {}
    };
    SubAwaiter operator co_await() & noexcept { return SubAwaiter{m_handle}; }
    SubAwaiter operator co_await() && noexcept { return SubAwaiter{m_handle}; }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    void Reset() {
        if (m_handle) std::exchange(m_handle, {}).destroy();
    }
    Handle m_handle;
};

// --- what a routine can wait for -------------------------------------------

namespace detail {
struct KindAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) noexcept { Arm(*handle.promise().state, handle, kind, seconds); }
    void await_resume() const noexcept {}
};

template <typename Predicate>
struct UntilAwaiter {
    Predicate predicate;
    // Already true: carry on without waiting a frame.
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle handle) noexcept {
        RoutineState& state = *handle.promise().state;
        state.predicate = &UntilAwaiter::Call;
        state.predicateContext = this;  // the awaiter lives in the coroutine frame while suspended
        Arm(state, handle, WaitKind::Until);
    }
    void await_resume() const noexcept {}
    static bool Call(void* self) { return static_cast<bool>(static_cast<UntilAwaiter*>(self)->predicate()); }
};
}  // namespace detail

// Resumes in the Routines phase of the next frame.
inline detail::KindAwaiter WaitFrame() { return {detail::WaitKind::Frame, 0.0}; }
// Resumes in the first frame whose scaled Time::time has moved `seconds` on (never in the same frame).
inline detail::KindAwaiter WaitSeconds(float seconds) { return {detail::WaitKind::ScaledSeconds, seconds}; }
// Like WaitSeconds on Time::realtimeSinceStartup, ignoring the time scale.
inline detail::KindAwaiter WaitRealSeconds(float seconds) { return {detail::WaitKind::RealSeconds, seconds}; }
// Resumes in the EndOfFrame phase of this frame (of the next frame when already in it).
inline detail::KindAwaiter WaitEndOfFrame() { return {detail::WaitKind::EndOfFrame, 0.0}; }
// Checked once per frame in the Routines phase; carries on at once when already true.
template <typename Predicate>
    requires std::is_invocable_r_v<bool, Predicate&>
detail::UntilAwaiter<std::decay_t<Predicate>> WaitUntil(Predicate&& predicate) {
    return {std::forward<Predicate>(predicate)};
}
template <typename Predicate>
    requires std::is_invocable_r_v<bool, Predicate&>
auto WaitWhile(Predicate&& predicate) {
    return WaitUntil([p = std::forward<Predicate>(predicate)]() mutable { return !p(); });
}

// Runs started routines. Ordering rules:
// - the code of a routine up to its first wait runs inside Start;
// - routines woken in the same phase resume in the order they were started;
// - a routine started while a phase runs first resumes in a later frame;
// - Stop (also from inside a routine, of itself or another) is always safe: a
//   suspended routine is destroyed at once, the one that is running right now
//   ends at its next wait.
// Waiting costs no allocation: the runner keeps one entry per routine.
class RoutineRunner final : public FrameLoopExtension {
public:
    // Hooks into `loop` (Routines and EndOfFrame phases); null gives a runner
    // that is driven by calling BeginFrame / RunRoutines / RunEndOfFrame.
    explicit RoutineRunner(FrameLoop* loop = nullptr);
    ~RoutineRunner() override;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // `owner` may be null; StopAll(owner) ends every routine started for it.
    RoutineHandle Start(const void* owner, Routine routine) { return Start(owner, std::move(routine), {}); }
    RoutineHandle Start(Routine routine) { return Start(nullptr, std::move(routine), {}); }
    // Starts `factory()` and keeps the callable alive as long as the routine.
    // A coroutine lambda's captures live in the lambda object, not in the
    // coroutine frame, so `Start(this, [this]() -> Routine { ... })` is the
    // safe form; `Start(this, [this]() -> Routine { ... }())` would leave the
    // routine reading captures of a destroyed temporary.
    template <typename Factory>
        requires std::is_invocable_r_v<Routine, std::decay_t<Factory>&>
    RoutineHandle Start(const void* owner, Factory&& factory) {
        auto keep = std::make_shared<std::decay_t<Factory>>(std::forward<Factory>(factory));
        Routine routine = (*keep)();
        return Start(owner, std::move(routine), std::move(keep));
    }
    template <typename Factory>
        requires std::is_invocable_r_v<Routine, std::decay_t<Factory>&>
    RoutineHandle Start(Factory&& factory) {
        return Start(nullptr, std::forward<Factory>(factory));
    }
    void Stop(RoutineHandle handle);
    void StopAll(const void* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // Ends when the runner is destroyed; lets cancel handles outlive it.
    Lifetime::Watcher Watch() const { return m_life.Watch(); }

    // Frame entry points (the loop calls these through its hooks).
    void BeginFrame() { ++m_frame; }
    void RunRoutines();
    void RunEndOfFrame();

    // Used by the waits.
    uint64_t FrameStamp() const { return m_frame; }
    uint64_t EndOfFrameStamp() const { return m_endOfFrame; }

private:
    struct Entry {
        uint64_t id = 0;
        const void* owner = nullptr;
        Routine::Handle handle;
        std::shared_ptr<void> keepAlive;  // the callable that made the routine, if given
        bool running = false;
        bool stopRequested = false;
    };

    RoutineHandle Start(const void* owner, Routine routine, std::shared_ptr<void> keepAlive);
    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    void Resume(size_t index);
    void Finish(size_t index);
    void Compact();
    bool ShouldWake(size_t index);

    FrameLoop* m_loop = nullptr;
    HookHandle m_beginHook, m_routinesHook, m_endHook;
    std::vector<Entry> m_entries;  // in start order, so ids ascend
    uint64_t m_nextId = 0;
    uint64_t m_frame = 0;
    uint64_t m_endOfFrame = 0;
    int m_depth = 0;  // > 0 while routines run: entries are marked, not erased
    bool m_dirty = false;
    Lifetime m_life;
};

// The runner of FrameLoop::Current(), created and hooked on first use. With no
// loop it logs an error and answers a runner that is never driven.
RoutineRunner& Routines();

}  // namespace Engine
