/*
 * Shows loading progress on a bar and a text, moved by a routine that brings the shown value a
 * little closer to the target each frame. Initialize resets the values and starts the routine,
 * ChangeProgress only changes the numbers the routine reads, and EndProgress and DeInitialize stop
 * it. The routine has no end of its own, so one of these stops, or the component's destruction,
 * has to finish it.
 */
#include "framework/boot/LoadingScreenController.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/commands/RoutineExtensions.h"

namespace Movra::Modules::Core::Loading {

RAGFLIP_COMPONENT(LoadingScreenController, "Movra.Modules.Core.Loading.LoadingScreenController")
    .Field("m_progressBar", &LoadingScreenController::m_progressBar)
    .Field("m_usePercents", &LoadingScreenController::m_usePercents)
    .Field("m_percent", &LoadingScreenController::m_percent)
    .Field("m_speed", &LoadingScreenController::m_speed)
    .Field("m_gameIcon", &LoadingScreenController::m_gameIcon)
    .Field("m_androidIcon", &LoadingScreenController::m_androidIcon)
    .Field("m_iosIcon", &LoadingScreenController::m_iosIcon)
    .Field("m_quendixLogo", &LoadingScreenController::m_quendixLogo)
    .Field("m_gameNameText", &LoadingScreenController::m_gameNameText);

const std::string& PlatformIcon(const LoadingScreenController& screen) {
#if defined(__ANDROID__)
    return screen.m_androidIcon;
#else
    return screen.m_iosIcon;
#endif
}

LoadingScreenController::~LoadingScreenController() { StopUpdateRoutine(); }

void LoadingScreenController::Initialize(bool showQuendixLogo) {
    if (m_percent) m_percent->GetGameObject()->SetActive(m_usePercents);
    GetGameObject()->SetActive(true);
    m_percentValue = 0.0f;
    m_oldValue = 0.0f;
    // Until the first ChangeProgress the target is full, so the bar already creeps forward from
    // zero.
    m_progress = 1.0f;
    Show(0.0f);
    if (m_gameIcon) {
        m_gameIcon->sprite = Engine::UI::SpriteRef{PlatformIcon(*this), {}, {}};
        m_gameIcon->GetGameObject()->SetActive(showQuendixLogo);
    }
    if (m_quendixLogo) m_quendixLogo->SetActive(showQuendixLogo);
    if (m_gameNameText) m_gameNameText->SetActive(showQuendixLogo);
    // A repeated Initialize must not leave two routines easing the same value.
    StopUpdateRoutine();
    m_routine = Engine::Routines().Start(this, [this]() { return UpdateProgress(); });
}

// For example, after Initialize, ChangeProgress(0.3) keeps the shown value at 0 and eases toward
// 0.3; ChangeProgress(0.7) then starts from 0.3, however far the easing had come. The screen
// follows on the routine's next frame.
void LoadingScreenController::ChangeProgress(float percent) {
    m_percentValue = m_oldValue;
    m_oldValue = percent;
    m_progress = percent;
}

void LoadingScreenController::EndProgress() {
    // Stopped before the full value is written, or the next frame would overwrite it with the
    // eased one.
    StopUpdateRoutine();
    if (m_percent) m_percent->text = "100%";
    if (m_progressBar) m_progressBar->SetValue(1.0f);
}

void LoadingScreenController::DeInitialize() {
    StopUpdateRoutine();
    GetGameObject()->SetActive(false);
}

void LoadingScreenController::StopUpdateRoutine() {
    Movra::Core::Commands::RoutineExtensions::StopRoutineSafe(m_routine);
}

bool LoadingScreenController::IsUpdating() const { return m_routine && Engine::Routines().IsRunning(m_routine); }

void LoadingScreenController::OnDestroy() { StopUpdateRoutine(); }

Engine::Routine LoadingScreenController::UpdateProgress() {
    while (true) {
        co_await Engine::WaitFrame();
        // Each step covers a share of the remaining distance, so the movement slows near the
        // target. With m_speed 0.5 and a frame of 0.02 seconds the share is 0.01: from 0 toward 1
        // the first step gives 0.01.
        m_percentValue = Engine::Lerp(m_percentValue, m_progress, Engine::Time::deltaTime * m_speed);
        Show(m_percentValue);
    }
}

void LoadingScreenController::Show(float value) {
    // The cast cuts off the fraction, so 0.999 reads 99%.
    if (m_percent) m_percent->text = fmt::format("{}%", static_cast<int>(value * 100.0f));
    if (m_progressBar) m_progressBar->SetValue(value);
}

}  // namespace Movra::Modules::Core::Loading
