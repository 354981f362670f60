#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/flow/BotPlan.h"

namespace App {

// One --screenshot FILE --at S pair.
struct ScreenshotRequest {
    std::string path;
    double at = 1.0;  // seconds of real time after start
};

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
    std::string scene;                // a scene of the build list loaded after the boot instead of the game scene
    // Windowed: PNGs of the frames at these times; the run ends after the last.
    std::vector<ScreenshotRequest> screenshots;
    std::string showModule;           // a module shown by name once the boot has completed
    bool autoplay = false;            // a bot plays through the touch stream: the levels, or a scene's own script (set by --bot-plan too)
    std::optional<int> level;         // play from this catalogue entry (1-based); with --autoplay, this one alone
    std::optional<Game::Flow::BotPlan> botPlan;  // what the bot does at each level start
};

// The limits of a run's length: longer asks are mistakes, not runs.
constexpr double kMaxRunSeconds = 1e7;
constexpr long kMaxRunFrames = 2147483647;  // below 2^31
constexpr int kMaxLevel = 100000;

// Parses argv. On a bad command line prints one line to standard error and
// answers the exit code to use (2); on --help prints the help and answers 0.
// Answers std::nullopt when the program should run.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options);

// Prints a usage error the way the parser does ("ragflip: <what> (see
// --help)") and answers its exit code, 2: for checks that need the assets.
int UsageError(const std::string& what);

// $XDG_DATA_HOME/ragflip, else ~/.local/share/ragflip, else ./ragflip-data.
std::string DefaultDataDir();

}  // namespace App
