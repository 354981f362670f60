#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/MainThreadQueue.h"

namespace Engine {

// The phases of one frame, in the order they run. The three fixed phases run
// once per fixed step (zero or more times a frame).
enum class FramePhase : uint8_t {
    Input,             // touches and window events are gathered
    MainThread,        // continuations posted by asynchronous work
    FixedUpdate,       // per fixed step: components' fixed update, fixed tickables
    PhysicsStep,       // per fixed step: the physics world advances Time::fixedDeltaTime
    PhysicsCallbacks,  // per fixed step: contact and trigger callbacks of that step
    Update,            // components, tickables, state machines
    Routines,          // routines and tweens
    LateUpdate,        // late update and late tickables
    Render,            // drawing (nothing headless)
    EndOfFrame,        // end-of-frame routines, deferred destruction
    Count
};

// A per-loop service (the routine runner, the tween scheduler) that lives as
// long as its loop and is created on first use. Extensions are destroyed in
// reverse order of creation, first thing when the loop goes away, so they can
// still remove their hooks.
class FrameLoopExtension {
public:
    virtual ~FrameLoopExtension() = default;
};

// One handle per hook registration; a default handle is empty.
struct HookHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Runs frames: reads the clock, fills Time, runs the hooks of every phase in
// order. Later layers plug into it through AddHook. Within a phase hooks run in
// ascending `order`, then in the order they were added. A hook removed while a
// phase runs does not run again, not even later in that same phase.
class FrameLoop {
public:
    explicit FrameLoop(std::unique_ptr<IClock> clock);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop that is running on the main thread, or null. The most recently
    // constructed live loop is the current one.
    static FrameLoop* Current();

    HookHandle AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
    void RemoveHook(HookHandle handle);

    // Runs one frame. Answers false once Quit() has been requested.
    bool RunFrame();
    // Runs frames until Quit() or until `shouldStop` answers true after a frame.
    void Run(const std::function<bool()>& shouldStop = {});
    void Quit() { m_quit = true; }
    bool QuitRequested() const { return m_quit; }

    // The extension filed under `key` (the address of something static that
    // belongs to the extension's kind), or null.
    FrameLoopExtension* FindExtension(const void* key) const;
    // Files `extension` under `key`, replacing none: an existing one wins and is answered.
    FrameLoopExtension& AddExtension(const void* key, std::unique_ptr<FrameLoopExtension> extension);

    MainThreadQueue& Queue() { return m_queue; }
    IClock& Clock() { return *m_clock; }
    // Fixed steps run in the most recent frame.
    int LastFixedSteps() const { return m_lastFixedSteps; }
    double FixedAccumulator() const { return m_accumulator; }

private:
    struct Hook {
        int order;
        uint64_t id;
        std::function<void()> fn;
        bool removed = false;
    };

    void RunPhase(FramePhase phase);
    void Compact(FramePhase phase);

    std::unique_ptr<IClock> m_clock;
    MainThreadQueue m_queue;
    std::vector<std::unique_ptr<Hook>> m_hooks[static_cast<size_t>(FramePhase::Count)];
    bool m_dirty[static_cast<size_t>(FramePhase::Count)] = {};
    int m_running[static_cast<size_t>(FramePhase::Count)] = {};
    uint64_t m_nextId = 0;
    double m_accumulator = 0.0;
    int m_lastFixedSteps = 0;
    bool m_quit = false;
    FrameLoop* m_previous = nullptr;
    std::vector<std::pair<const void*, std::unique_ptr<FrameLoopExtension>>> m_extensions;
};

}  // namespace Engine
