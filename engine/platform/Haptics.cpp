/*
 * Turns impacts into controller rumble and logs each one, whether or not a controller took it. The
 * controller is looked up again on every impact, so one plugged in later or swapped is picked up
 * without event handling.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine::Platform {

RumbleHaptics::RumbleHaptics(bool useControllers) : m_useControllers(useControllers) {
    if (!m_useControllers) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Info("Game controllers are not available ({}); impacts are only recorded.", SDL_GetError());
        // Makes EnsureController return early from now on, so Play still records but makes no SDL
        // calls.
        m_useControllers = false;
        return;
    }
    m_sdlStarted = true;
    EnsureController();
}

RumbleHaptics::~RumbleHaptics() {
    if (m_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
    // Balances only an init that succeeded, and runs after the controller is closed, while the
    // subsystem is still up.
    if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

RumblePattern RumbleHaptics::PatternOf(HapticImpact impact) {
    switch (impact) {
        case HapticImpact::Light:
            return {0x1800, 0x4000, 20};
        case HapticImpact::Medium:
            return {0x5000, 0x9000, 35};
        case HapticImpact::Heavy:
            return {0xC000, 0xFFFF, 60};
    }
    return {0, 0, 0};
}

bool RumbleHaptics::EnsureController() {
    if (!m_useControllers) return false;
    auto* controller = static_cast<SDL_GameController*>(m_controller);
    // A handle stays non-null after its controller is unplugged, so attachment is tested before
    // reuse; a detached one is closed and the search starts over.
    if (controller && SDL_GameControllerGetAttached(controller)) return true;
    if (controller) {
        SDL_GameControllerClose(controller);
        m_controller = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* opened = SDL_GameControllerOpen(i)) {
            m_controller = opened;
            return true;
        }
    }
    return false;
}

void RumbleHaptics::Play(HapticImpact impact) {
    bool rumbled = false;
    if (EnsureController()) {
        RumblePattern pattern = PatternOf(impact);
        rumbled = SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_controller), pattern.lowFrequency,
                                           pattern.highFrequency, pattern.milliseconds) == 0;
    }
    // Dropping the oldest before adding keeps the log at 256 entries or fewer.
    if (m_records.size() >= kMaxRecords) m_records.pop_front();
    m_records.push_back(HapticRecord{impact, Time::realtimeSinceStartup, rumbled});
}

}  // namespace Engine::Platform
