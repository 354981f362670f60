#pragma once

#include <glm/vec2.hpp>

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"

namespace Movra::Core::Commands {

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// Where DeviceChange reads the screen from.
class IScreenSource {
public:
    virtual ~IScreenSource() = default;
    virtual glm::ivec2 Size() const = 0;
    virtual DeviceOrientation Orientation() const = 0;
};

// Polls the screen every CheckDelay seconds while it lives and raises the
// process-wide events when the size or the orientation has changed. It polls
// on real time, so a paused game (time scale 0) still notices.
class DeviceChange : public Engine::Component {
public:
    static inline Engine::Event<glm::ivec2> OnResolutionChange;
    static inline Engine::Event<DeviceOrientation> OnOrientationChange;

    float CheckDelay = 0.5f;  // seconds between checks

    void SetScreen(std::shared_ptr<IScreenSource> screen) { m_screen = std::move(screen); }
    void Inject(Engine::DI::Container& container) override;
    std::string TypeName() const override { return "DeviceChange"; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine Poll();

    std::shared_ptr<IScreenSource> m_screen;
    glm::ivec2 m_resolution{0, 0};
    DeviceOrientation m_orientation = DeviceOrientation::Unknown;
};

}  // namespace Movra::Core::Commands
