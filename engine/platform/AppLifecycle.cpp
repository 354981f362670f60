/*
 * Turns pause reports and the process's termination flag into events raised on a change of state,
 * polling the flag from a frame-loop hook.
 */
#include "engine/platform/AppLifecycle.h"

#include "engine/platform/SettingsStore.h"

namespace Engine::Platform {

AppLifecycle::AppLifecycle(FrameLoop* loop) : m_loop(loop) {
    if (m_loop) m_hook = m_loop->AddHook(FramePhase::Input, [this] { Poll(); }, -1000);
}

AppLifecycle::~AppLifecycle() {
    if (m_loop) m_loop->RemoveHook(m_hook);
}

void AppLifecycle::NotifyPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    OnPause.Invoke(paused);
}

void AppLifecycle::NotifyQuit() {
    if (m_quit) return;
    // Set before the event is raised, so a handler that calls NotifyQuit again returns at once.
    m_quit = true;
    OnQuit.Invoke();
}

void AppLifecycle::InstallSignalHandlers() { InstallTerminationHandlers(); }

void AppLifecycle::Poll() {
    if (m_quit || !TerminationRequested()) return;
    NotifyQuit();
    if (m_loop) m_loop->Quit();
}

}  // namespace Engine::Platform
