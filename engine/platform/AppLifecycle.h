#pragma once

#include "engine/core/Event.h"
#include "engine/core/FrameLoop.h"

namespace Engine::Platform {

// Pause/resume and quit of the application, as events. The owner of the
// window reports pauses (minimised or focus lost: NotifyPaused(true);
// restored or focus regained: NotifyPaused(false)); SIGTERM/SIGINT are seen
// through the process's termination flag (shared with the settings store),
// checked at the start of every frame.
class AppLifecycle {
public:
    // With a loop: checks the termination flag in its Input phase and, when
    // set, raises OnQuit and asks the loop to quit.
    explicit AppLifecycle(FrameLoop* loop = FrameLoop::Current());
    ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    Event<bool> OnPause;  // true when paused, false when resumed
    Event<> OnQuit;       // once

    // Raises OnPause only when the state changes (losing focus and then
    // minimising is one pause).
    void NotifyPaused(bool paused);
    void NotifyQuit();
    bool IsPaused() const { return m_paused; }
    bool HasQuit() const { return m_quit; }

    // Installs the process's SIGTERM/SIGINT flag (once for the whole program).
    static void InstallSignalHandlers();
    // Checks the flag now (the loop hook calls it).
    void Poll();

private:
    FrameLoop* m_loop = nullptr;
    HookHandle m_hook;
    bool m_paused = false;
    bool m_quit = false;
};

}  // namespace Engine::Platform
