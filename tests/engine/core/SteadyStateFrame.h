#pragma once

#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Reactive.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"

// A frame loop in steady state: 1,000 running tweens (values, rotations,
// a sequence, endless loops), 100 waiting routines (frame, seconds and
// predicate waits) and 100 event dispatches a frame, plus a reactive
// property and a timer. Shared by the allocation test and the benchmark.
struct SteadyStateFrame {
    std::unique_ptr<Engine::FrameLoop> loop =
        std::make_unique<Engine::FrameLoop>(std::make_unique<Engine::SimulatedClock>(60.0));
    std::vector<float> values = std::vector<float>(1000, 0.0f);
    std::vector<Engine::Quaternion> rotations = std::vector<Engine::Quaternion>(100, Engine::Quaternion(1, 0, 0, 0));
    Engine::Event<int> event;
    Engine::ReactiveProperty<int> property{0};
    Engine::Subscription propertySubscription, timer;
    int received = 0, resumes = 0;
    bool never = false;

    SteadyStateFrame() {
        using namespace Engine;
        for (int i = 0; i < 100; ++i) event.Add([this](int v) { received += v; }).Release();
        propertySubscription = property.Subscribe([this](const int& v) { received += v; });
        timer = Timers::Every(0.5f, [this] { ++received; });
        // 880 value tweens, endless so they never finish during a run.
        for (size_t i = 0; i < 880; ++i) {
            float* v = &values[i];
            Tweens()
                .To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.001f * static_cast<float>(i))
                .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart)
                .SetEase(i % 3 ? Ease::OutSine : Ease::InOutQuad)
                .SetId(static_cast<int>(i));
        }
        // 100 Euler spins.
        for (auto& r : rotations) {
            Quaternion* q = &r;
            Tweens()
                .ToEuler([q] { return *q; }, [q](Quaternion x) { *q = x; }, Vector3(0, 360, 0), 2.0f)
                .SetLoops(-1, LoopType::Incremental)
                .SetEase(Ease::Linear);
        }
        // 20 sequences of tweens with callbacks (each counts as one running tween: 880+100+20 = 1000).
        for (size_t i = 0; i < 20; ++i) {
            float* v = &values[880 + i];
            TweenSequence seq = Tweens().Sequence();
            seq.Append(Tweens().To([v] { return *v; }, [v](float x) { *v = x; }, 2.0f, 0.3f))
                .AppendInterval(0.1f)
                .AppendCallback([this] { ++received; })
                .Append(Tweens().To([v] { return *v; }, [v](float x) { *v = x; }, 0.0f, 0.3f));
            seq.SetLoops(-1, LoopType::Restart);
        }
        // 100 routines waiting in different ways, 40 of them resuming every frame.
        for (int i = 0; i < 100; ++i) {
            Routines().Start(this, [this, i]() -> Routine {
                for (;;) {
                    if (i % 5 == 0) co_await WaitSeconds(0.25f);
                    else if (i % 5 == 1) co_await WaitUntil([this] { return never; });
                    else if (i % 5 == 2) co_await WaitEndOfFrame();
                    else co_await WaitFrame();
                    ++resumes;
                }
            });
        }
        loop->AddHook(Engine::FramePhase::Update, [this] {
            for (int i = 0; i < 100; ++i) event.Invoke(1);
            property.SetValue(property.Value() + 1);
        });
    }
};
