#include "framework/ui/FlyItemLogic.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"

namespace Movra::UI {

FlyMultipleItemLogic::Split FlyMultipleItemLogic::SplitOf(double amount) const {
    Split split;
    // Clamped as a double first: a huge amount must not overflow the conversion.
    const double most = static_cast<double>(std::max<int32_t>(1, m_maxItemsCount));
    split.count = static_cast<int>(std::clamp(std::trunc(amount), 1.0, most));
    // Two decimals, halves away from zero (2.675 -> 2.68, as 267.5 is exact).
    split.share = std::round(amount / split.count * 100.0) / 100.0;
    split.last = split.share + (amount - split.share * split.count);
    return split;
}

namespace {

// The coins of one flight, so a kill can send back the ones still out.
struct Flight {
    std::weak_ptr<TransformPool::State> pool;
    std::vector<Engine::Ref<Engine::Transform>> coins;

    void ReturnAll() {
        for (auto& coin : coins) TransformPool::Return(pool, coin.Get());
        coins.clear();
    }
};

}  // namespace

void FlyMultipleItemLogic::StartFlyItem(const FlyItemData& data, StepAction onStepCompleted, Action onCompleted) {
    if (!std::isfinite(data.ItemsCount)) {
        Engine::Log::Error("FlyMultipleItemLogic: cannot fly {} items", data.ItemsCount);
        if (onCompleted) onCompleted();
        return;
    }
    const Split split = SplitOf(data.ItemsCount);
    Engine::TweenScheduler& tweens = Engine::Tweens();
    auto flight = std::make_shared<Flight>();
    if (data.Pool) flight->pool = data.Pool->Handle();
    flight->coins.reserve(static_cast<size_t>(split.count));

    const size_t made = data.Pool ? data.Pool->CreatedCount() : 0;
    for (int i = 0; i < split.count && data.Pool; ++i) flight->coins.emplace_back(data.Pool->Rent());
    // A new copy has never been laid out, and its first layout pass would put it
    // back at its anchored position: lay it out before moving it.
    if (data.Pool && data.Pool->CreatedCount() != made) Engine::UI::Canvas::ForceUpdateCanvases();

    Engine::TweenSequence master = tweens.Sequence();
    const Engine::Vector3 target(data.TargetPosition.x, data.TargetPosition.y, data.StartPosition.z);
    float cumulative = 0.0f;
    for (int i = 0; i < split.count; ++i) {
        const double step = i == split.count - 1 ? split.last : split.share;
        Engine::Ref<Engine::Transform> ref =
            i < static_cast<int>(flight->coins.size()) ? flight->coins[i] : Engine::Ref<Engine::Transform>();
        if (ref) ref->SetPosition(data.StartPosition);
        const Engine::Vector3 u = Engine::Random::OnUnitSphere();
        const float r = Engine::Random::Range(m_minFlyInterval, m_maxFlyInterval);
        cumulative += r;

        Engine::TweenSequence sequence = tweens.Sequence();
        sequence.AppendInterval(kStartDelay);
        // The burst moves the anchored position; the layout folds a move of the
        // Transform into it, so the offset is applied to the local position.
        const Engine::Vector3 burst(u.x * m_explosionRadius.x, u.y * m_explosionRadius.y, 0.0f);
        sequence.Append(tweens
                            .To([ref] { return ref ? ref->LocalPosition() : Engine::Vector3(0.0f); },
                                [ref](Engine::Vector3 p) {
                                    if (ref) ref->SetLocalPosition(p);
                                },
                                burst, m_waitTime)
                            .SetRelative()
                            .SetEase(Engine::Ease::OutCirc));
        sequence.AppendInterval(cumulative);
        sequence.Append(tweens
                            .To([ref] { return ref ? ref->Position() : Engine::Vector3(0.0f); },
                                [ref](Engine::Vector3 p) {
                                    if (ref) ref->SetPosition(p);
                                },
                                target, m_flyTime)
                            .SetEase(m_animType));
        sequence.AppendCallback([onStepCompleted, step] {
            if (onStepCompleted) onStepCompleted(step);
        });
        std::weak_ptr<Flight> weakFlight = flight;
        sequence.OnComplete([weakFlight, ref] {
            if (auto f = weakFlight.lock()) TransformPool::Return(f->pool, ref.Get());
        });
        master.Join(sequence);
    }
    master.SetTarget(this);
    master.OnComplete([onCompleted] {
        if (onCompleted) onCompleted();
    });
    // Ended by itself or killed: every coin still out goes back.
    master.OnKill([flight] { flight->ReturnAll(); });
}

void FlyMultipleItemLogic::Stop() { Engine::Tweens().KillTarget(this); }

}  // namespace Movra::UI
