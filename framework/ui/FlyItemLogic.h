#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/scene/ConfigAsset.h"
#include "framework/ui/ComponentPool.h"

namespace Movra::UI {

// One flight: how much to fly, from where to where, with which coins.
struct FlyItemData {
    double ItemsCount = 0.0;
    Engine::Vector3 TargetPosition{0.0f};  // world space
    Engine::Vector3 StartPosition{0.0f};   // world space
    TransformPool* Pool = nullptr;
};

// An effect that flies items to a counter; a configuration asset, shared by
// every panel that names it. Tweens run on the current frame loop.
class FlyItemLogic : public Engine::ConfigAsset {
public:
    using StepAction = std::function<void(double)>;
    using Action = std::function<void()>;

    float m_flyTime = 1.1f;                      // seconds of the final flight
    Engine::Ease m_animType = Engine::Ease::OutSine;  // easing of the final flight

    // onStepCompleted gets each landed item's share; onCompleted runs after the last.
    virtual void StartFlyItem(const FlyItemData& data, StepAction onStepCompleted, Action onCompleted) = 0;
    // Ends the flights started through this asset; the base has none to end.
    virtual void Stop() {}
};

// A burst of up to m_maxItemsCount coins that spread out from the start, then
// fly one after another to the target; each landing adds its share.
class FlyMultipleItemLogic final : public FlyItemLogic {
public:
    int32_t m_maxItemsCount = 10;
    Engine::Vector2 m_explosionRadius{200.0f, 200.0f};  // anchored units, per axis
    float m_minFlyInterval = 0.05f;  // least extra delay between two departures, seconds
    float m_maxFlyInterval = 0.08f;  // greatest extra delay between two departures, seconds
    float m_waitTime = 0.4f;         // seconds of the burst

    // Seconds each coin waits before its burst.
    static constexpr float kStartDelay = 0.03f;

    // How many coins fly `amount` and what each adds: count - 1 coins of
    // `share` and a last one of `last`, so the steps sum to the amount.
    struct Split {
        int count = 1;
        double share = 0.0;
        double last = 0.0;
    };
    Split SplitOf(double amount) const;

    void StartFlyItem(const FlyItemData& data, StepAction onStepCompleted, Action onCompleted) override;
    // Kills every flight of this asset without completing it: coins go back
    // to their pool, no further step is added and no completion runs.
    void Stop() override;
};

}  // namespace Movra::UI
