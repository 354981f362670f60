#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/Material.h"
#include "engine/scene/Component.h"

namespace Engine {

struct Particle {
    Vector3 position{0.0f};  // world space
    Vector3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
    Color color;
};

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

// A CPU particle emitter drawn as camera-facing quads. One cycle lasts
// `duration`: bursts fire at their times within it and `rateOverTime`
// particles a second come out in between; a looping system starts the next
// cycle, a non-looping one stops emitting and stays playing until its last
// particle dies. Play, Stop and Clear reach the systems of the children too
// unless told otherwise. Steady-state simulation allocates nothing.
class ParticleSystem final : public Component {
public:
    struct Burst {
        float time = 0.0f;  // seconds into the cycle
        int count = 10;
    };

    ParticleSystem();
    ~ParticleSystem() override;
    std::string TypeName() const override { return "ParticleSystem"; }

    // Settings.
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};  // colour at the end of a particle's life
    float gravityModifier = 0.0f;            // times 9.81 m/s² down
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    float shapeRadius = 0.1f;    // particles start within this sphere around the emitter
    float coneAngle = 180.0f;    // degrees around the emitter's +Y (180: all directions)
    int maxParticles = 1000;
    std::shared_ptr<Material> material;  // null: plain soft dots

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Advances the simulation (Update does it with Time::deltaTime).
    void Simulate(float deltaTime);

    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_emitting; }
    // Playing, or still has particles.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& Particles() const { return m_particles; }
    float CycleTime() const { return m_cycleTime; }

protected:
    void Start() override;
    void Update() override;

private:
    template <typename Fn>
    void ForTree(bool withChildren, Fn&& fn);
    void PlaySelf();
    void EmitOne();
    float Random01();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_emitting = false;
    float m_cycleTime = 0.0f;
    float m_emitCarry = 0.0f;
    size_t m_nextBurst = 0;
    uint32_t m_random = 0x9e3779b9u;
};

}  // namespace Engine
