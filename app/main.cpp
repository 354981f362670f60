#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/AppOptions.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    App::AppOptions options;
    if (auto exitCode = App::ParseCommandLine(argc, argv, options)) return *exitCode;
    Engine::Log::SetLevel(options.logLevel);

    if (!options.headless && !HasDisplay()) {
        Engine::Log::Info("No display found: running headless");
        options.headless = true;
    }

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) Engine::Log::Error("Cannot create the data folder '{}': {}", options.dataDir, ec.message());

    std::unique_ptr<Engine::IClock> clock;
    if (options.headless) {
        clock = std::make_unique<Engine::SimulatedClock>(60.0);
    } else {
        auto real = std::make_unique<Engine::RealClock>();
        real->SetPacing(60);
        clock = std::move(real);
    }
    Engine::FrameLoop loop(std::move(clock));

    long framesRun = 0;
    if (options.frames != 0) loop.Run([&] {
        ++framesRun;
        if (options.frames && framesRun >= *options.frames) return true;
        if (options.seconds && Engine::Time::unscaledTime + 1e-9 >= *options.seconds) return true;
        return false;
    });

    if (options.report) {
        nlohmann::json report;
        report["frames"] = framesRun;
        report["simulated_seconds"] = Engine::Time::unscaledTime;
        report["headless"] = options.headless;
        std::cout << report.dump() << std::endl;
    }
    return 0;
}
