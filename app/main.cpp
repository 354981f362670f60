#include <cstdlib>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "engine/core/Log.h"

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

    App::Application app(std::move(options));
    return app.Run();
}
