#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"

namespace Movra::Modules::Core::Loading {

// The publisher's splash: plays its animation's "show" once, stretched to
// m_screenTime seconds, and counts as shown until the animation rests in its
// "default" state. Its object is the splash itself.
class SplashScreenController final : public Engine::Component {
public:
    static constexpr const char* ShowTrigger = "show";
    static constexpr const char* RestingState = "default";

    std::string TypeName() const override { return "Movra.Modules.Core.Loading.SplashScreenController"; }
    ~SplashScreenController() override;

    float m_screenTime = 2.5f;
    Engine::Ref<Engine::Animator> m_animator;

    bool IsShow() const;
    void Initialize();
    void DeInitialize();
    void StopShowRoutine();

protected:
    void OnDestroy() override;

private:
    Engine::Routine ShowRoutine();

    Engine::RoutineHandle m_routine;
};

}  // namespace Movra::Modules::Core::Loading
