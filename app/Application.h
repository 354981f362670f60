#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "engine/core/FrameLoop.h"
#include "engine/scene/World.h"

namespace Engine {
class Renderer;
}

namespace App {

// The running program: the frame loop, the world of scenes and every
// subsystem the game needs, put together from the command line. Windowed and
// headless runs share all of it but the clock and the window.
class Application {
public:
    explicit Application(AppOptions options);
    ~Application();

    // Runs frames until the stop condition of the options or a quit request;
    // answers the process exit code.
    int Run();

    // The JSON summary printed by --report; subsystems add their fields.
    nlohmann::json& Report() { return m_report; }

private:
    bool ShouldStop();

    AppOptions m_options;
    std::unique_ptr<Engine::FrameLoop> m_loop;
    std::unique_ptr<Engine::World> m_world;
    std::unique_ptr<Engine::Renderer> m_renderer;  // null when headless
    bool m_screenshotMissed = false;
    nlohmann::json m_report = nlohmann::json::object();
    long m_framesRun = 0;
};

}  // namespace App
