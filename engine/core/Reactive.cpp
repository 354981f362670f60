#include "engine/core/Reactive.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace Engine::Timers {

namespace {

double Now(TimeKind kind) { return kind == TimeKind::Real ? Time::realtimeSinceStartup : Time::time; }

// Timers are routines on the current loop's runner; disposing stops the
// routine unless the runner (its loop) is already gone.
Subscription StartTimer(float seconds, std::function<void()> fn, TimeKind kind, bool repeat) {
    if (!fn) {
        Log::Error("Timer skipped: no callback");
        return {};
    }
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Error("Timer interval {} is invalid; using 0", seconds);
        seconds = 0.0f;
    }
    RoutineRunner& runner = Routines();
    auto body = [seconds, kind, repeat, fn = std::move(fn)]() -> Routine {
        // Due times advance by whole intervals, so a repeating timer does not
        // drift by the frame it happened to fire in.
        double due = Now(kind) + seconds;
        for (;;) {
            co_await WaitFrame();  // never in the frame it was armed in; at most once a frame
            co_await WaitUntil([&] { return Now(kind) + 1e-5 >= due; });
            fn();
            if (!repeat) co_return;
            due += seconds;
        }
    };
    RoutineHandle handle = runner.Start(nullptr, std::move(body));
    RoutineRunner* runnerPtr = &runner;
    return Subscription([alive = runner.Watch(), runnerPtr, handle] {
        if (alive.Alive()) runnerPtr->Stop(handle);
    });
}

}  // namespace

Subscription After(float seconds, std::function<void()> fn, TimeKind kind) {
    return StartTimer(seconds, std::move(fn), kind, false);
}

Subscription Every(float seconds, std::function<void()> fn, TimeKind kind) {
    return StartTimer(seconds, std::move(fn), kind, true);
}

}  // namespace Engine::Timers
