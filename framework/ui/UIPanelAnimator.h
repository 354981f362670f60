#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Object.h"

namespace Movra::UI {

enum class MoveHorizontalAlign : int { Center = 0, Left = 1, Right = 2 };
enum class MoveVerticalAlign : int { Center = 0, Top = 1, Bottom = 2 };

// Plays one part of a panel in or out through an animation state machine
// built to the panel contract (assets/controllers/ui_panel.json).
class UIPanelAnimator {
public:
    struct Config {
        float m_delay = 0.0f;  // seconds from the start of the show or hide
        float m_speed = 1.0f;  // values not above 0 play at 0.01
        bool m_useInstance = false;
        bool m_useScale = false;
        MoveHorizontalAlign m_horizontalAlign = MoveHorizontalAlign::Center;
        MoveVerticalAlign m_verticalAlign = MoveVerticalAlign::Center;
    };

    static constexpr const char* kUseInstance = "use_instance";
    static constexpr const char* kUseScale = "use_scale";
    static constexpr const char* kHorizontalAlign = "horizontal_align";
    static constexpr const char* kVerticalAlign = "vertical_align";
    static constexpr const char* kPlayShow = "play_show";
    static constexpr const char* kPlayHide = "play_hide";
    static constexpr const char* kShownState = "ui_panel_anim_show";
    static constexpr const char* kHiddenState = "ui_panel_anim_hide";

    Engine::Ref<Engine::Animator> m_animator;  // may be absent
    Config m_showConfig;
    Config m_hideConfig;

    void PlayShow(bool instant) { Play(m_showConfig, instant, kPlayShow, kPlayHide); }
    void PlayHide(bool instant) { Play(m_hideConfig, instant, kPlayHide, kPlayShow); }
    // Without a state machine both are false.
    bool IsShow() const { return InState(kShownState); }
    bool IsHide() const { return InState(kHiddenState); }
    const Config& ShowConfig() const { return m_showConfig; }
    const Config& HideConfig() const { return m_hideConfig; }

    // The playback speed a configuration asks for.
    static float SpeedFor(const Config& config, bool instant);

private:
    void Play(const Config& config, bool instant, const char* trigger, const char* other);
    bool InState(const char* state) const;
};

}  // namespace Movra::UI
