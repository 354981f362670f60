/*
 * Start takes a baseline of size and orientation, then a routine compares later readings with it
 * and raises an event for each difference. The baseline itself raises nothing.
 */
#include "framework/commands/DeviceChange.h"

#include "engine/core/Log.h"
#include "engine/di/Container.h"

namespace Movra::Core::Commands {

void DeviceChange::Inject(Engine::DI::Container& container) {
    // A failed resolve keeps a screen given earlier through SetScreen.
    if (auto screen = container.TryResolve<IScreenSource>()) m_screen = std::move(screen);
}

void DeviceChange::Start() {
    if (!m_screen) {
        Engine::Log::Warning("DeviceChange has no screen to watch; device changes are not reported.");
        return;
    }
    m_resolution = m_screen->Size();
    m_orientation = m_screen->Orientation();
    Engine::Routines().Start(this, [this]() { return Poll(); });
}

void DeviceChange::OnDestroy() {
    // The routine captures this, so it must not outlive the component.
    if (Engine::FrameLoop::Current()) Engine::Routines().StopAll(this);
}

Engine::Routine DeviceChange::Poll() {
    for (;;) {
        // A zero or negative delay would check every frame at most.
        co_await Engine::WaitRealSeconds(CheckDelay > 0.0f ? CheckDelay : 0.0f);
        glm::ivec2 size = m_screen->Size();
        if (size != m_resolution) {
            // Stored before the event, so a turn from 800x600 to 600x800 is raised once and the
            // next check compares with 600x800.
            m_resolution = size;
            OnResolutionChange.Invoke(size);
        }
        DeviceOrientation orientation = m_screen->Orientation();
        if (orientation != m_orientation) {
            m_orientation = orientation;
            OnOrientationChange.Invoke(orientation);
        }
    }
}

}  // namespace Movra::Core::Commands
