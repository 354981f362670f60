#include "app/Application.h"

#include <filesystem>
#include <iostream>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "app/DemoScene.h"
#include "engine/render/Renderer.h"

namespace App {

namespace {

std::unique_ptr<Engine::IClock> MakeClock(bool headless) {
    if (headless) return std::make_unique<Engine::SimulatedClock>(60.0);
    auto real = std::make_unique<Engine::RealClock>();
    real->SetPacing(Engine::Time::targetFrameRate);
    return real;
}

}  // namespace

Application::Application(AppOptions options) : m_options(std::move(options)) {
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (ec) Engine::Log::Error("Cannot create the data folder '{}': {}", m_options.dataDir, ec.message());

    m_loop = std::make_unique<Engine::FrameLoop>(MakeClock(m_options.headless));
    if (!m_options.headless) {
        m_renderer = Engine::Renderer::Create(*m_loop);
        if (!m_renderer) {
            // The renderer said why; the same program runs on without a window.
            m_options.headless = true;
            m_loop.reset();
            m_loop = std::make_unique<Engine::FrameLoop>(MakeClock(true));
        }
    }
    m_world = std::make_unique<Engine::World>(*m_loop);
    if (m_renderer) BuildDemoScene();

    if (!m_options.screenshotPath.empty()) {
        if (m_renderer) {
            m_renderer->ScheduleScreenshot(m_options.screenshotPath, m_options.screenshotAt);
        } else {
            Engine::Log::Error("No screenshot '{}': there is no window to take it from", m_options.screenshotPath);
            m_screenshotMissed = true;
        }
    }
}

Application::~Application() {
    m_renderer.reset();
    m_world.reset();
    m_loop.reset();
}

bool Application::ShouldStop() {
    ++m_framesRun;
    if (m_options.frames && m_framesRun >= *m_options.frames) return true;
    if (m_options.seconds && Engine::Time::unscaledTime + 1e-9 >= *m_options.seconds) return true;
    return false;
}

int Application::Run() {
    if (m_options.frames != 0) m_loop->Run([this] { return ShouldStop(); });

    if (m_options.report) {
        m_report["frames"] = m_framesRun;
        m_report["simulated_seconds"] = Engine::Time::unscaledTime;
        m_report["headless"] = m_options.headless;
        std::cout << m_report.dump() << std::endl;
    }
    // A screenshot that was asked for and not written is a failed run.
    if (m_screenshotMissed) return 1;
    if (m_renderer && !m_options.screenshotPath.empty() &&
        m_renderer->Screenshot() != Engine::Renderer::ScreenshotState::Saved) {
        if (m_renderer->Screenshot() == Engine::Renderer::ScreenshotState::Pending)
            Engine::Log::Error("No screenshot '{}': the run ended before {} s", m_options.screenshotPath,
                               m_options.screenshotAt);
        return 1;
    }
    return 0;
}

}  // namespace App
