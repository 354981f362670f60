#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/AssetValidation.h"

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
    if (options.validateAssets) return Engine::RunAssetValidation(Engine::FindAssetsRoot(options.assetsDir), std::cout);

    if (!options.headless && !HasDisplay()) {
        Engine::Log::Info("No display found: running headless");
        options.headless = true;
    }

    const std::string dataDir = options.dataDir;
    App::Application app(std::move(options));
    // The settings store of the data folder (created by the application):
    // flushed after a quiet second, on SIGTERM/SIGINT and at exit.
    Engine::Platform::InstallTerminationHandlers();
    auto settings = Engine::Platform::OpenSettingsStore(dataDir);
    if (auto* loop = Engine::FrameLoop::Current()) settings->AttachToFrameLoop(*loop);
    int exitCode = app.Run();
    settings->OnApplicationQuit();
    return exitCode;
}
