#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Engine::Platform {

enum class HapticImpact { Light = 0, Medium = 1, Heavy = 2 };

// The platform's impact feedback.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void Play(HapticImpact impact) = 0;
    void LightImpact() { Play(HapticImpact::Light); }
    void MediumImpact() { Play(HapticImpact::Medium); }
    void HeavyImpact() { Play(HapticImpact::Heavy); }
};

// How one impact feels on a controller: motor strengths 0..0xFFFF.
struct RumblePattern {
    uint16_t lowFrequency;
    uint16_t highFrequency;
    uint32_t milliseconds;
};

struct HapticRecord {
    HapticImpact impact;
    double time;   // Time::realtimeSinceStartup when played
    bool rumbled;  // a controller received it
};

// Desktop haptics: each impact becomes a short rumble on the first attached
// game controller (when there is one), and every impact is recorded, so tests
// and the debug overlay can see what the game asked for.
class RumbleHaptics final : public IHaptics {
public:
    static constexpr size_t kMaxRecords = 256;  // the oldest records are dropped beyond this

    // useControllers false never touches SDL (tests, headless runs).
    explicit RumbleHaptics(bool useControllers = true);
    ~RumbleHaptics() override;
    RumbleHaptics(const RumbleHaptics&) = delete;
    RumbleHaptics& operator=(const RumbleHaptics&) = delete;

    void Play(HapticImpact impact) override;

    static RumblePattern PatternOf(HapticImpact impact);
    bool HasController() const { return m_controller != nullptr; }
    const std::deque<HapticRecord>& Records() const { return m_records; }
    void ClearRecords() { m_records.clear(); }

private:
    bool EnsureController();

    bool m_useControllers;
    bool m_sdlStarted = false;
    void* m_controller = nullptr;  // SDL_GameController*
    std::deque<HapticRecord> m_records;
};

}  // namespace Engine::Platform
