#pragma once

#include <cstdint>

#include "engine/scene/ConfigAsset.h"

namespace Test {

// Timings of the trampoline finale, a configuration asset; the values here
// are those of a fresh asset. Seconds of game time.
class TrampolineConfig final : public Engine::ConfigAsset {
public:
    ~TrampolineConfig() override;

    float delayAfterStartJump = 0.5f;      // a landing counts only this long after a jump started
    int32_t maxCountJump = 10;             // jumps that complete the finale
    float cameraBlendDuration = 0.5f;      // camera blend when the finale starts
    float trampolineActivateDelay = 1.5f;  // before the finale's camera and death volumes come on
    float preparePlayerDelay = 0.25f;      // before the hero is put on the trampoline

    float DelayAfterStartJump() const { return delayAfterStartJump; }
    int32_t MaxCountJump() const { return maxCountJump; }
    float CameraBlendDuration() const { return cameraBlendDuration; }
    float TrampolineActivateDelay() const { return trampolineActivateDelay; }
    float PreparePlayerDelay() const { return preparePlayerDelay; }
};

}  // namespace Test
