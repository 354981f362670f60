#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/AppOptions.h"

namespace App {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/ragflip";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/ragflip";
    return "ragflip-data";
}

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options) {
    CLI::App cli{"Ragflip: a one-finger rag-doll arcade game", "ragflip"};
    std::string logLevel = "info";
    long frames = 0;
    double seconds = 0.0;

    cli.add_flag("--headless", options.headless, "Run without a window on a simulated clock");
    const auto nonNegative = CLI::Validator(
        [](std::string& text) {
            try {
                return std::stod(text) >= 0.0 ? std::string() : std::string("must not be negative");
            } catch (const std::exception&) {
                return "'" + text + "' is not a number";
            }
        },
        "NUMBER >= 0");
    // Given twice (a script's default, then the caller's), the last one counts.
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")
                          ->check(nonNegative)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds")
                           ->check(nonNegative)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    cli.add_option("--data-dir", options.dataDir, "Folder of the settings store");
    cli.add_option("--log-level", logLevel, "trace, debug, info, warning, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "warn", "error", "off"}));
    cli.add_flag("--report", options.report, "Print a JSON summary on standard output at exit");
    cli.add_flag("--validate-assets", options.validateAssets,
                 "Load every asset and template, print each problem, exit non-zero when any is broken");
    cli.add_option("--assets", options.assetsDir, "The assets folder (default: $RAGFLIP_ASSETS, else the repository's assets/)");
    cli.add_option("--screenshot", options.screenshotPath, "Save a PNG of the window to FILE, then quit");
    cli.add_option("--show-module", options.showModule, "Show the module NAME (e.g. RateUsModule) after the boot");
    cli.add_option("--at", options.screenshotAt, "Seconds after start at which --screenshot is taken")
        ->check(nonNegative);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::string what = error.what();
        for (char& c : what)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "ragflip: %s (see --help)\n", what.c_str());
        return 2;
    }

    if (framesOpt->count() > 0) options.frames = frames;
    if (secondsOpt->count() > 0) options.seconds = seconds;
    Engine::Log::ParseLevel(logLevel, options.logLevel);
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    return std::nullopt;
}

}  // namespace App
