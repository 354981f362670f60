/*
 * Plays the splash animation through a trigger and keeps a routine running until the animator
 * reaches its resting state. The routine itself is the shown flag: IsShow is true just while it
 * runs. Stopping it early, or not starting it for lack of an animator, therefore also reads as no
 * longer shown.
 */
#include "framework/boot/SplashScreenController.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/commands/RoutineExtensions.h"

namespace Movra::Modules::Core::Loading {

RAGFLIP_COMPONENT(SplashScreenController, "Movra.Modules.Core.Loading.SplashScreenController")
    .Field("m_screenTime", &SplashScreenController::m_screenTime)
    .Field("m_animator", &SplashScreenController::m_animator);

SplashScreenController::~SplashScreenController() { StopShowRoutine(); }

bool SplashScreenController::IsShow() const { return m_routine && Engine::Routines().IsRunning(m_routine); }

void SplashScreenController::Initialize() {
    GetGameObject()->SetActive(true);
    StopShowRoutine();
    if (!m_animator) {
        Engine::Log::Warning("SplashScreenController: no animator, the splash is skipped");
        return;
    }
    // The speed is the inverse of the wanted duration: 2.5 seconds gives 0.4, which stretches a
    // one-second animation to 2.5 seconds. A time of zero or less falls back to normal speed and
    // avoids the division by zero.
    m_animator->speed = m_screenTime > 0.0f ? 1.0f / m_screenTime : 1.0f;
    m_animator->SetTrigger(ShowTrigger);
    m_routine = Engine::Routines().Start(this, [this]() { return ShowRoutine(); });
}

void SplashScreenController::DeInitialize() {
    StopShowRoutine();
    GetGameObject()->SetActive(false);
}

void SplashScreenController::StopShowRoutine() {
    Movra::Core::Commands::RoutineExtensions::StopRoutineSafe(m_routine);
}

void SplashScreenController::OnDestroy() { StopShowRoutine(); }

Engine::Routine SplashScreenController::ShowRoutine() {
    // The animator evaluates in Update, before routines run, so the first
    // check already sees the state the trigger moved it to.
    while (true) {
        co_await Engine::WaitFrame();
        // Without an animator the resting state can't be observed, so the routine ends rather than
        // loop on.
        if (!m_animator) co_return;
        if (m_animator->GetCurrentStateInfo(0).IsName(RestingState)) co_return;
    }
}

}  // namespace Movra::Modules::Core::Loading
