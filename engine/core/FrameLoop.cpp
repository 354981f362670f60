#include "engine/core/FrameLoop.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Engine {

namespace {
FrameLoop* g_current = nullptr;
}

FrameLoop::FrameLoop(std::unique_ptr<IClock> clock) : m_clock(std::move(clock)), m_previous(g_current) {
    g_current = this;
    Time::Reset();
    for (auto& hooks : m_hooks) hooks.reserve(16);
}

FrameLoop::~FrameLoop() {
    while (!m_extensions.empty()) {
        auto extension = std::move(m_extensions.back().second);
        m_extensions.pop_back();
        extension.reset();
    }
    if (g_current == this) g_current = m_previous;
}

FrameLoop* FrameLoop::Current() { return g_current; }

FrameLoopExtension* FrameLoop::FindExtension(const void* key) const {
    for (const auto& [k, extension] : m_extensions)
        if (k == key) return extension.get();
    return nullptr;
}

FrameLoopExtension& FrameLoop::AddExtension(const void* key, std::unique_ptr<FrameLoopExtension> extension) {
    if (auto* existing = FindExtension(key)) return *existing;
    m_extensions.emplace_back(key, std::move(extension));
    return *m_extensions.back().second;
}

HookHandle FrameLoop::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    auto& hooks = m_hooks[static_cast<size_t>(phase)];
    uint64_t id = ++m_nextId;
    // Insert after every hook of the same or lower order, so equal orders keep
    // their registration order. Adding during the phase's own run is safe: the
    // run iterates by index and new hooks land after the current position only
    // when their order sorts there, so they are deferred to the next run.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), order,
                               [](int o, const std::unique_ptr<Hook>& h) { return o < h->order; });
    if (m_running[static_cast<size_t>(phase)] > 0) at = hooks.end();  // keep indexes stable mid-run
    hooks.insert(at, std::make_unique<Hook>(Hook{order, id, std::move(hook)}));
    if (m_running[static_cast<size_t>(phase)] > 0) m_dirty[static_cast<size_t>(phase)] = true;
    return HookHandle{id};
}

void FrameLoop::RemoveHook(HookHandle handle) {
    if (!handle) return;
    for (size_t p = 0; p < static_cast<size_t>(FramePhase::Count); ++p) {
        for (auto& hook : m_hooks[p]) {
            if (hook->id == handle.id && !hook->removed) {
                hook->removed = true;
                m_dirty[p] = true;
                if (m_running[p] == 0) Compact(static_cast<FramePhase>(p));
                return;
            }
        }
    }
}

void FrameLoop::Compact(FramePhase phase) {
    auto p = static_cast<size_t>(phase);
    auto& hooks = m_hooks[p];
    std::erase_if(hooks, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    // Hooks added during a run were appended; restore the order they belong in.
    std::stable_sort(hooks.begin(), hooks.end(), [](const std::unique_ptr<Hook>& a, const std::unique_ptr<Hook>& b) { return a->order < b->order; });
    m_dirty[p] = false;
}

void FrameLoop::RunPhase(FramePhase phase) {
    auto p = static_cast<size_t>(phase);
    auto& hooks = m_hooks[p];
    ++m_running[p];
    // Only hooks present when the phase started run; those added meanwhile wait
    // for the next run.
    const size_t count = hooks.size();
    for (size_t i = 0; i < count && i < hooks.size(); ++i) {
        Hook& hook = *hooks[i];  // stays put even if the vector grows meanwhile
        if (hook.removed) continue;
        hook.fn();
    }
    --m_running[p];
    if (m_running[p] == 0 && m_dirty[p]) Compact(phase);
}

bool FrameLoop::RunFrame() {
    if (m_quit) return false;
    const double seconds = m_clock->NextFrameSeconds();
    const float scale = std::max(0.0f, Time::timeScale);

    Time::frameCount += 1;
    Time::unscaledDeltaTime = static_cast<float>(seconds);
    Time::deltaTime = static_cast<float>(seconds * scale);
    Time::unscaledTime += seconds;
    Time::time += Time::deltaTime;
    Time::realtimeSinceStartup = m_clock->Now();

    RunPhase(FramePhase::Input);
    m_queue.Drain();
    RunPhase(FramePhase::MainThread);

    // Fixed steps follow scaled time; a long frame runs at most
    // maximumFixedStepsPerFrame steps and forgets the rest, so a stall never
    // snowballs into ever longer frames.
    m_accumulator += seconds * scale;
    const double step = Time::fixedDeltaTime;
    int steps = 0;
    const float frameDelta = Time::deltaTime;
    Time::inFixedTimeStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    // A small tolerance keeps 0.02 s steps from drifting a step late through rounding.
    while (m_accumulator + 1e-9 >= step && step > 0.0) {
        if (steps == Time::maximumFixedStepsPerFrame) {
            m_accumulator = 0.0;
            break;
        }
        m_accumulator -= step;
        Time::fixedTime += step;
        RunPhase(FramePhase::FixedUpdate);
        RunPhase(FramePhase::PhysicsStep);
        RunPhase(FramePhase::PhysicsCallbacks);
        ++steps;
    }
    if (m_accumulator < 0.0) m_accumulator = 0.0;
    Time::inFixedTimeStep = false;
    Time::deltaTime = frameDelta;
    m_lastFixedSteps = steps;

    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::Routines);
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::EndOfFrame);
    return !m_quit;
}

void FrameLoop::Run(const std::function<bool()>& shouldStop) {
    while (RunFrame()) {
        if (shouldStop && shouldStop()) break;
    }
}

}  // namespace Engine
