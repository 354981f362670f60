#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/ImageDecoder.h"
#include "engine/scene/AssetValidation.h"
#include "game/flow/CustomStates.h"
#include "game/meta/RateUsModule.h"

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
    Game::Flow::RegisterFlowStates();  // the game core's assets and the game state machine's behaviours
    Game::Meta::RateUs::RegisterRateUs();
    if (options.validateAssets) {
        Engine::Platform::AudioDevice audio;  // decodes the sounds; nothing is played
        Engine::Platform::AudioDevice::Settings silent;
        silent.driver = "dummy";
        silent.chunkSize = 256;  // the close waits a chunk's length
        (void)audio.Open(silent);  // a failure is logged; the sounds are checked all the same
        Engine::InstallImageDecoder();  // sprites are decoded, not only their headers read
        return Engine::RunAssetValidation(Engine::FindAssetsRoot(options.assetsDir), std::cout);
    }

    if (!options.headless && !HasDisplay()) {
        Engine::Log::Info("No display found: running headless");
        options.headless = true;
    }

    // SIGTERM/SIGINT only raise a flag; the application's settings store
    // flushes and ends the loop when it sees it.
    Engine::Platform::InstallTerminationHandlers();
    App::Application app(std::move(options));
    return app.Run();
}
