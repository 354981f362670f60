#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Movra::Modules::Core::Loading {

// The loading screen: a progress bar easing toward the current loading
// target, a percentage text and, for the publisher's loadings, the game icon,
// the publisher logo and the game name. Its object is the screen itself.
class LoadingScreenController final : public Engine::Component {
public:
    std::string TypeName() const override { return "Movra.Modules.Core.Loading.LoadingScreenController"; }
    ~LoadingScreenController() override;

    Engine::Ref<Engine::UI::Slider> m_progressBar;
    bool m_usePercents = true;
    Engine::Ref<Engine::UI::Text> m_percent;
    float m_speed = 0.5f;
    Engine::Ref<Engine::UI::Image> m_gameIcon;
    std::string m_androidIcon;  // sprite names of the game icon per platform
    std::string m_iosIcon;
    Engine::Ref<Engine::GameObject> m_quendixLogo;
    Engine::Ref<Engine::GameObject> m_gameNameText;

    void Initialize(bool showQuendixLogo);
    // Sets the loading target: the display jumps to the previous target and
    // eases toward this one.
    void ChangeProgress(float percent);
    void EndProgress();
    void DeInitialize();
    void StopUpdateRoutine();

    float PercentValue() const { return m_percentValue; }
    float Progress() const { return m_progress; }
    bool IsUpdating() const;

protected:
    void OnDestroy() override;

private:
    Engine::Routine UpdateProgress();
    void Show(float value);

    float m_percentValue = 0.0f;
    float m_oldValue = 0.0f;
    float m_progress = 1.0f;
    Engine::RoutineHandle m_routine;
};

// The platform's game icon: Android's on Android, the other one elsewhere.
const std::string& PlatformIcon(const LoadingScreenController& screen);

}  // namespace Movra::Modules::Core::Loading
