/*
 * Runs particles on the CPU: each Simulate step first ages, moves and drops the existing
 * particles, then walks the emission cycle to add new ones, which therefore start at age zero and
 * first move on the next step. Playing and emitting are separate states, so a stopped system goes
 * on until its particles are gone. Play, Stop and Clear apply a small function to one system or to
 * the object tree, while the cycle clock, fractional emission and next burst index carry over
 * between steps.
 */
#include "engine/graphics/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/graphics/Registry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

ParticleSystem::ParticleSystem() { Registry<ParticleSystem>::Add(this); }
ParticleSystem::~ParticleSystem() { Registry<ParticleSystem>::Remove(this); }

namespace {
// Walks the hierarchy in place: replaying a pooled effect must not allocate.
template <typename Fn>
void VisitSystems(const GameObject& go, Fn& fn) {
    for (const auto& component : go.Components())
        if (auto* system = dynamic_cast<ParticleSystem*>(component.get()); system && !system->IsDestroyRequested())
            fn(*system);
    for (const auto& child : go.Children()) VisitSystems(*child, fn);
}
}  // namespace

// The walk starts at the owning object, so other systems on that object are reached too, not just
// descendants. With no object, fn runs on this system alone.
template <typename Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
    if (!withChildren || !GetGameObject()) {
        fn(*this);
        return;
    }
    VisitSystems(*GetGameObject(), fn);
}

void ParticleSystem::Start() {
    if (playOnAwake && !m_playing) PlaySelf();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

void ParticleSystem::PlaySelf() {
    if (m_playing && m_emitting) return;  // already running: keep the cycle going
    m_playing = true;
    m_emitting = true;
    m_cycleTime = 0.0f;
    m_emitCarry = 0.0f;
    m_nextBurst = 0;
    // m_nextBurst walks the list once per cycle and stops at the first burst not yet due, so the
    // order must be by time.
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    m_particles.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    // Bursts at time 0 come out on the first step of the cycle, not here, so a
    // Play within the frame still shows them that frame.
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& s) {
        s.m_emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.m_particles.clear();
        s.m_playing = !s.m_particles.empty();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        s.m_particles.clear();
        if (!s.m_emitting) s.m_playing = false;
    });
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same sequence on every machine.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1: at most (2^24 - 1) / 2^24.
    return static_cast<float>(m_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    const Transform* t = GetTransform();
    const Vector3 origin = t ? t->Position() : Vector3(0.0f);
    const Quaternion rotation = t ? t->Rotation() : Quaternion(1, 0, 0, 0);

    // A direction within the cone around +Y: uniform on the spherical cap.
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    // Spreading the cosine evenly gives equal areas an equal chance; spreading the angle would
    // crowd the axis. At coneAngle 90 cosMax is about 0, so cosTheta runs from 1 down to about 0.
    const float cosTheta = 1.0f - Random01() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * std::numbers::pi_v<float> * Random01();
    const Vector3 dir = rotation * Vector3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));

    Particle p;
    p.position = origin + dir * (shapeRadius * Random01());
    p.velocity = dir * startSpeed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
    if (count > 0 && !m_particles.empty()) m_playing = true;
}

void ParticleSystem::Simulate(float deltaTime) {
    // The negated test also turns NaN into a zero step, which ages nothing but still lets bursts
    // due at the current cycle time fire.
    if (!(deltaTime > 0.0f)) deltaTime = 0.0f;

    // Age, move and retire the particles (order kept, no allocation).
    const Vector3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle& p = m_particles[i];
        p.age += deltaTime;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        const float k = p.age / p.lifetime;
        p.color = Color(glm::mix(startColor.r, endColor.r, k), glm::mix(startColor.g, endColor.g, k),
                        glm::mix(startColor.b, endColor.b, k), glm::mix(startColor.a, endColor.a, k));
        // Survivors slide down over the retired ones; kept never passes i, so nothing unread is
        // overwritten.
        m_particles[kept++] = p;
    }
    m_particles.resize(kept);

    if (m_emitting) {
        const float cycle = std::max(duration, 1e-3f);
        float remaining = deltaTime;
        // Walk the cycles this step covers (several when the step is long).
        for (int guard = 0; guard < 64; ++guard) {
            const float end = m_cycleTime + remaining;
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= std::min(end, cycle)) {
                Emit(bursts[m_nextBurst].count);
                ++m_nextBurst;
            }
            const float span = std::min(end, cycle) - m_cycleTime;
            // Fractions carry over: at 10 a second and steps of 0.016 s each adds 0.16, so the
            // seventh reaches 1.12, emits one and keeps 0.12.
            m_emitCarry += std::max(span, 0.0f) * std::max(rateOverTime, 0.0f);
            const int whole = static_cast<int>(m_emitCarry);
            m_emitCarry -= static_cast<float>(whole);
            for (int i = 0; i < whole; ++i) EmitOne();
            if (end < cycle) {
                m_cycleTime = end;
                break;
            }
            remaining = end - cycle;
            if (!looping) {
                m_cycleTime = cycle;
                m_emitting = false;
                break;
            }
            m_cycleTime = 0.0f;
            m_nextBurst = 0;
            if (remaining <= 0.0f) break;
        }
    }
    if (!m_emitting && m_particles.empty()) m_playing = false;
}

}  // namespace Engine
