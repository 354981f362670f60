#pragma once

#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace App {

// What the command line asked for.
struct AppOptions {
    bool headless = false;            // no window; simulated clock
    std::optional<long> frames;       // stop after this many frames
    std::optional<double> seconds;    // stop after this much simulated (headless) or real time
    std::string dataDir;              // where the settings store lives
    Engine::LogLevel logLevel = Engine::LogLevel::Info;
    bool report = false;              // print a JSON summary on standard output at exit
    bool validateAssets = false;      // check every asset, print the problems, exit
    std::string assetsDir;            // the assets folder (default: see Engine::FindAssetsRoot)
    std::string screenshotPath;       // windowed: save a PNG of the frame at screenshotAt, then quit
    double screenshotAt = 1.0;        // seconds of real time after start
    std::string showModule;           // a module shown by name once the boot has completed
};

// Parses argv. On a bad command line prints one line to standard error and
// answers the exit code to use (2); on --help prints the help and answers 0.
// Answers std::nullopt when the program should run.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options);

// $XDG_DATA_HOME/ragflip, else ~/.local/share/ragflip, else ./ragflip-data.
std::string DefaultDataDir();

}  // namespace App
