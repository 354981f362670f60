/*
 * Runs coroutines cooperatively on the frame loop. Start takes over a routine and runs it up to
 * its first wait; Arm records what it waits for, and the hooks for the Routines and EndOfFrame
 * phases resume it once that wait is over. Resume, Finish and the stop methods may all be
 * re-entered from routine code, so finished entries are only emptied while m_depth is above zero
 * and Compact erases them when the outermost call ends. Entries are therefore addressed by index,
 * not by a pointer held across a resume.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// Waits on seconds tolerate float rounding of summed frame times (60 frames of
// 1/60 s must count as one second).
constexpr double kTimeTolerance = 1e-5;
// Only the address matters: it identifies the runner among a loop's extensions.
const char kRunnerKey = 0;
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    // Resume checks this flag after the coroutine returns control and then finishes the entry.
    state->failed = true;
    try {
        // Rethrows the exception in flight so that its type can be examined here.
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

namespace detail {

void Arm(RoutineState& state, std::coroutine_handle<> leaf, WaitKind kind, double seconds) {
    // The leaf is the coroutine that resumes next, which may be a sub-routine nested inside the
    // one given to Start.
    state.leaf = leaf;
    state.wait = kind;
    if (kind != WaitKind::Until) state.predicate = nullptr;
    if (kind == WaitKind::ScaledSeconds) state.due = Time::time + seconds;
    if (kind == WaitKind::RealSeconds) state.due = Time::realtimeSinceStartup + seconds;
    if (state.runner) {
        // The stamps let the runner tell a wait armed during the current pass from an older one,
        // so a routine cannot wake twice in one pass.
        state.armedFrame = state.runner->FrameStamp();
        state.armedEndOfFrame = state.runner->EndOfFrameStamp();
    }
}

}  // namespace detail

RoutineRunner::RoutineRunner(FrameLoop* loop) : m_loop(loop) {
    m_entries.reserve(64);
    // Without a loop no hooks exist, so a routine runs its first stretch in Start and is not
    // resumed by a frame.
    if (!m_loop) return;
    m_beginHook = m_loop->AddHook(FramePhase::Input, [this] { BeginFrame(); }, INT_MIN);
    m_routinesHook = m_loop->AddHook(FramePhase::Routines, [this] { RunRoutines(); }, 0);
    m_endHook = m_loop->AddHook(FramePhase::EndOfFrame, [this] { RunEndOfFrame(); }, 0);
}

RoutineRunner::~RoutineRunner() {
    if (m_loop) {
        // The hooks capture this, so they must go before the entries are torn down.
        m_loop->RemoveHook(m_beginHook);
        m_loop->RemoveHook(m_routinesHook);
        m_loop->RemoveHook(m_endHook);
    }
    ++m_depth;  // routines' destructors may call Stop; keep indexes stable
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].handle) Finish(i);
    --m_depth;
    m_entries.clear();
}

RoutineRunner::Entry* RoutineRunner::Find(uint64_t id) {
    // Binary search relies on ascending ids: Start appends with a growing id, and erase_if in
    // Compact preserves the order.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

const RoutineRunner::Entry* RoutineRunner::Find(uint64_t id) const {
    return const_cast<RoutineRunner*>(this)->Find(id);
}

// Takes ownership of the coroutine, and keepAlive holds whatever its frame depends on until the
// frame is destroyed. The routine may already have finished when the handle is returned.
RoutineHandle RoutineRunner::Start(const void* owner, Routine routine, std::shared_ptr<void> keepAlive) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        Log::Error("Routine start skipped: the routine is empty");
        return {};
    }
    if (handle.done()) {
        handle.destroy();
        return {};
    }
    detail::RoutineState& state = *handle.promise().state;
    // Must be set before the first resume, because Arm reads the runner to stamp the wait.
    state.runner = this;
    state.leaf = handle;
    const uint64_t id = ++m_nextId;
    m_entries.push_back(Entry{id, owner, handle, std::move(keepAlive)});
    ++m_depth;
    Resume(m_entries.size() - 1);
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
    return RoutineHandle{id};
}

void RoutineRunner::Resume(size_t index) {
    // The vector may grow while the routine runs (it may start others), so
    // the entry is looked up again by index afterwards; m_depth keeps indexes.
    Routine::Handle root = m_entries[index].handle;
    detail::RoutineState& state = *root.promise().state;
    m_entries[index].running = true;
    // If the routine suspends without arming a new wait, None keeps ShouldWake from resuming it.
    state.wait = detail::WaitKind::None;
    std::coroutine_handle<> leaf = state.leaf;
    leaf.resume();
    // Looked up afresh, as a push_back during the resume may have moved the vector's storage.
    Entry& entry = m_entries[index];
    entry.running = false;
    if (root.done() || state.failed || entry.stopRequested) Finish(index);
}

void RoutineRunner::Finish(size_t index) {
    // The handle leaves the entry before the frame is destroyed, so a Stop called from a
    // destructor in that frame finds nothing left to destroy.
    Routine::Handle handle = std::exchange(m_entries[index].handle, {});
    std::shared_ptr<void> keepAlive = std::move(m_entries[index].keepAlive);
    m_dirty = true;
    // Destroying the outermost frame destroys the sub-routines it awaits; the
    // callable that made it goes after it.
    if (handle) handle.destroy();
    keepAlive.reset();
}

void RoutineRunner::Compact() {
    // Shifts indexes, so it may run only when m_depth is zero.
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
    m_dirty = false;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    Entry* entry = Find(handle.id);
    if (!entry || !entry->handle) return;
    if (entry->running) {
        entry->stopRequested = true;  // it is on the call stack; it ends at its next wait
        return;
    }
    // Destructors run by Finish may call back into the runner; the raised depth stops those calls
    // from compacting under it.
    ++m_depth;
    Finish(static_cast<size_t>(entry - m_entries.data()));
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
}

void RoutineRunner::StopAll(const void* owner) {
    ++m_depth;
    // The size is read on each pass, so matching routines started by a destructor meanwhile are
    // stopped too. A null owner matches the routines started without one.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.handle || entry.owner != owner) continue;
        if (entry.running)
            entry.stopRequested = true;
        else
            Finish(i);
    }
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
}

void RoutineRunner::StopEverything() {
    ++m_depth;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.handle) continue;
        if (entry.running)
            entry.stopRequested = true;
        else
            Finish(i);
    }
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* entry = Find(handle.id);
    // False as soon as a stop is requested, even while the routine is still on the call stack.
    return entry && entry->handle && !entry->stopRequested;
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& e) { return e.handle && !e.stopRequested; }));
}

bool RoutineRunner::ShouldWake(size_t index) {
    Entry& entry = m_entries[index];
    const detail::RoutineState& state = *entry.handle.promise().state;
    using detail::WaitKind;
    if (state.wait == WaitKind::EndOfFrame || state.wait == WaitKind::None) return false;
    if (state.armedFrame >= m_frame) return false;  // waits begun this frame end next frame at the earliest
    switch (state.wait) {
        case WaitKind::Frame: return true;
        case WaitKind::ScaledSeconds: return Time::time + kTimeTolerance >= state.due;
        case WaitKind::RealSeconds: return Time::realtimeSinceStartup + kTimeTolerance >= state.due;
        case WaitKind::Until: {
            if (!state.predicate) return true;
            // The predicate is routine code: guard it like a resume.
            entry.running = true;
            bool ready = false;
            try {
                // With running set, a Stop from inside the predicate only leaves a request, so the
                // frame is not destroyed beneath the call.
                ready = state.predicate(state.predicateContext);
            } catch (const std::exception& e) {
                Log::Error("Routine stopped by an exception: {}", e.what());
                m_entries[index].stopRequested = true;
            } catch (...) {
                Log::Error("Routine stopped by an unknown exception");
                m_entries[index].stopRequested = true;
            }
            // The predicate may have started routines and moved the vector, so the earlier
            // reference is not used again.
            Entry& after = m_entries[index];
            after.running = false;
            // Covers both a throwing predicate and one that stopped its own routine.
            if (after.stopRequested) {
                Finish(index);
                return false;
            }
            return ready;
        }
        default: return false;
    }
}

void RoutineRunner::RunRoutines() {
    ++m_depth;
    const size_t count = m_entries.size();  // routines started meanwhile wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // Entries are visited in start order. One emptied earlier in the pass keeps its slot and
        // is skipped.
        if (!m_entries[i].handle || m_entries[i].running) continue;
        if (ShouldWake(i)) Resume(i);
    }
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
}

void RoutineRunner::RunEndOfFrame() {
    // Raised before the scan: a wait armed at stamp 7 resumes when the pass makes it 8, while one
    // armed during that pass carries 8 and waits for 9.
    ++m_endOfFrame;
    ++m_depth;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = m_entries[i];
        if (!entry.handle || entry.running) continue;
        const detail::RoutineState& state = *entry.handle.promise().state;
        if (state.wait == detail::WaitKind::EndOfFrame && state.armedEndOfFrame < m_endOfFrame) Resume(i);
    }
    --m_depth;
    if (m_depth == 0 && m_dirty) Compact();
}

RoutineRunner& Routines() {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) {
        // Gives callers a valid runner even without a loop; the error is logged once.
        static RoutineRunner detached;
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Error("Routines: no frame loop is running; routines will not resume");
        }
        return detached;
    }
    // Each loop gets its own runner, created on first use and found again by the key.
    if (auto* found = loop->FindExtension(&kRunnerKey)) return static_cast<RoutineRunner&>(*found);
    return static_cast<RoutineRunner&>(loop->AddExtension(&kRunnerKey, std::make_unique<RoutineRunner>(loop)));
}

}  // namespace Engine
