/*
 * Turns the command line into AppOptions, or into an exit code when the program should not run.
 * Each value is checked by itself while CLI11 parses; rules that join several options, such as
 * screenshots against a headless run, are checked afterwards. Options whose absence matters go
 * through locals and are copied only when they were given. A usage error can leave the options
 * partly filled, so they are meant for use only when the answer is std::nullopt.
 */
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/AppOptions.h"

namespace App {

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset; without the second test the folder would
    // become "/ragflip" at the root of the file system. The last fallback is relative to the
    // working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/ragflip";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/ragflip";
    return "ragflip-data";
}

int UsageError(const std::string& what) {
    std::string line = what;
    // Parser messages may span several lines; joining them with spaces keeps the promise of one
    // line on standard error.
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "ragflip: %s (see --help)\n", line.c_str());
    return 2;
}

namespace {

// A number of seconds from 0 to `max`; the message says what is wrong with
// anything else ("nan" is not a finite number, "-1" is negative).
CLI::Validator Seconds(double max) {
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            double value = 0.0;
            size_t used = 0;
            try {
                // stod stops at the first character it cannot use, so "5s" gives 5 with one
                // character used, and the length test below refuses it. Text such as "1e999"
                // throws out_of_range, which needs its own handler ahead of the general one to get
                // its own message.
                value = std::stod(text, &used);
            } catch (const std::out_of_range&) {
                return "'" + text + "' is out of range";
            } catch (const std::exception&) {
                return "'" + text + "' is not a number";
            }
            if (used != text.size()) return "'" + text + "' is not a number";
            // Must come before the range tests: every comparison with NaN is false, so "nan" would
            // pass both of them.
            if (!std::isfinite(value)) return "'" + text + "' is not a finite number";
            if (value < 0.0) return "must not be negative";
            if (value > max) return fmt::format("must be at most {} seconds", max);
            return {};
        },
        "SECONDS >= 0");
}

CLI::Validator FrameCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Wider than the limit on every platform, so 2147483648 is still read correctly and
            // gets the message about the maximum.
            long long value = 0;
            size_t used = 0;
            try {
                value = std::stoll(text, &used);
            } catch (const std::out_of_range&) {
                return "'" + text + "' is out of range";
            } catch (const std::exception&) {
                return "'" + text + "' is not a whole number";
            }
            // Refuses fractions and exponents too: stoll reads only the "1" of "1.5" or "1e3".
            if (used != text.size()) return "'" + text + "' is not a whole number";
            if (value < 0) return "must not be negative";
            if (value > kMaxRunFrames) return fmt::format("must be at most {} frames", kMaxRunFrames);
            return {};
        },
        "FRAMES >= 0");
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options) {
    CLI::App cli{"Ragflip: a one-finger rag-doll arcade game", "ragflip"};
    std::string logLevel = "info";
    // The starting values here never reach the options by themselves. The count of each option
    // decides, so "--frames 0" asks for a run of no frames while leaving it out sets no limit.
    long frames = 0;
    double seconds = 0.0;
    std::vector<std::string> shotPaths;
    std::vector<double> shotTimes;

    cli.add_flag("--headless", options.headless, "Run without a window on a simulated clock");
    // Given twice (a script's default, then the caller's), the last one counts.
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")
                          ->check(FrameCount())
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds")
                           ->check(Seconds(kMaxRunSeconds))
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto* dataDirOpt = cli.add_option("--data-dir", options.dataDir, "Folder of the settings store");
    cli.add_option("--log-level", logLevel, "trace, debug, info, warning, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "warn", "error", "off"}));
    cli.add_flag("--report", options.report, "Print a JSON summary on standard output at exit");
    cli.add_flag("--validate-assets", options.validateAssets,
                 "Load every asset and template, print each problem, exit non-zero when any is broken");
    cli.add_option("--assets", options.assetsDir, "The assets folder (default: $RAGFLIP_ASSETS, else the repository's assets/)");
    cli.add_option("--scene", options.scene, "Load this scene of the build list after the boot instead of the game scene");
    cli.add_option("--show-module", options.showModule, "Show the module NAME (e.g. RateUsModule) after the boot");
    cli.add_flag("--autoplay", options.autoplay, "A bot plays by touches: every level (or --level N alone), then the run ends; in a --scene that has one, its script");
    int level = 0;
    // The lower bound matters later: the application subtracts 1 to get a zero-based index, which
    // must not become negative.
    auto* levelOpt = cli.add_option("--level", level, "Play from catalogue entry N (1-based)")
                         ->check(CLI::Range(1, kMaxLevel));
    std::string botPlan;
    auto* botPlanOpt = cli.add_option("--bot-plan", botPlan,
                                      "What the bot does at each level start: a comma list of win, ad, revive, "
                                      "menu, restart (implies --autoplay)");
    // One value per flag. An option bound to a vector would otherwise go on taking the words after
    // it as further files.
    cli.add_option("--screenshot", shotPaths, "Save a PNG of the window to FILE (repeatable); quit after the last")
        ->allow_extra_args(false);
    cli.add_option("--at", shotTimes, "Seconds after start at which the screenshot of the same position is taken (default 1)")
        ->check(Seconds(kMaxRunSeconds))
        ->allow_extra_args(false);

    // CallForHelp derives from ParseError, so its handler has to stand first; in the other order
    // --help would end as a usage error with code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    // An explicit empty folder is refused here, because the default filled in at the end could not
    // tell it from an option left out.
    if (dataDirOpt->count() > 0 && options.dataDir.empty()) return UsageError("--data-dir: the folder must not be empty");
    if (shotTimes.size() > shotPaths.size()) return UsageError("--at: there is no --screenshot for it to time");
    if (!shotPaths.empty() && options.headless)
        return UsageError("--screenshot: a headless run has no window to take it from");
    // Pairs by position in each list, not by closeness on the command line: "--screenshot a.png
    // --screenshot b.png --at 3" takes a.png at 3 seconds and b.png at 1.
    for (size_t i = 0; i < shotPaths.size(); ++i)
        options.screenshots.push_back({shotPaths[i], i < shotTimes.size() ? shotTimes[i] : 1.0});

    if (botPlanOpt->count() > 0) {
        std::string error;
        options.botPlan = Game::Flow::BotPlan::Parse(botPlan, error);
        if (!options.botPlan) return UsageError("--bot-plan: " + error);
        // Set only after the plan has parsed, so a plan alone is enough to start the bot.
        options.autoplay = true;
    }
    if (framesOpt->count() > 0) options.frames = frames;
    if (secondsOpt->count() > 0) options.seconds = seconds;
    if (levelOpt->count() > 0) options.level = level;
    (void)Engine::Log::ParseLevel(logLevel, options.logLevel);  // the check above allows only known names
    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    return std::nullopt;
}

}  // namespace App
