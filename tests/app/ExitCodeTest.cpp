/*
 * Starts the real binary once per table row and compares its exit code and error text with the
 * row, then checks separately that a scene can be chosen by name. Rows name their folders by
 * placeholders, which the loop replaces with paths in a temporary folder made for that row. What
 * else is checked depends on the expected code: a usage error must be brief and leave standard
 * output empty, and a good run must log no error.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

using TestSupport::RunRagflip;

struct ExitCase {
    std::vector<std::string> args;  // "{data}" and "{file}" and "{empty}" name folders of the case
    int exitCode;
    // Empty means there is no reason to look for, as in the rows that expect 0.
    std::string says;  // a part of standard error that gives the reason
};

// The process's answer for each kind of run: 0 a run that did its work, 1 a
// run that could not (start, boot, write), 2 a command line that makes no
// sense, with one line saying why.
TEST(ExitCodes, EachKindOfRunAnswersWithItsCodeAndReason) {
    // Several values sit just beyond a limit: 2147483648 is one more than a 32-bit int can hold,
    // and 1e999 is too large for a double. The nan rows matter because comparisons with nan are
    // false, so a check such as "below zero" alone would let it through.
    const std::vector<ExitCase> cases = {
        {{"--headless", "--seconds", "2"}, 0, ""},
        {{"--headless", "--frames", "120", "--scene", "Game"}, 0, ""},
        // Usage errors.
        {{"--data-dir", ""}, 2, "--data-dir: the folder must not be empty"},
        {{"--seconds", "nan"}, 2, "'nan' is not a finite number"},
        {{"--seconds", "inf"}, 2, "'inf' is not a finite number"},
        {{"--seconds", "-1"}, 2, "must not be negative"},
        {{"--seconds", "2e7"}, 2, "must be at most 10000000 seconds"},
        {{"--seconds", "1e999"}, 2, "'1e999' is out of range"},
        {{"--seconds", "3s"}, 2, "'3s' is not a number"},
        {{"--frames", "2147483648"}, 2, "must be at most 2147483647 frames"},
        {{"--frames", "nan"}, 2, "'nan' is not a whole number"},
        {{"--frames", "1.5"}, 2, "'1.5' is not a whole number"},
        {{"--frames", "-3"}, 2, "must not be negative"},
        {{"--screenshot", "x.png", "--at", "nan"}, 2, "'nan' is not a finite number"},
        {{"--at", "2"}, 2, "--at: there is no --screenshot for it to time"},
        {{"--level", "0"}, 2, "--level: Value 0 not in range 1 to 100000"},
        {{"--level", "two"}, 2, "--level: Value two not in range 1 to 100000"},
        {{"--headless", "--screenshot", "x.png"}, 2, "--screenshot: a headless run has no window to take it from"},
        {{"--headless", "--data-dir", "{data}", "--scene", "nowhere"}, 2,
         "--scene: 'nowhere' is not a scene of the build list after the boot (Boot, Game, showcase, rig-lab, sandbox, result-lab)"},
        {{"--headless", "--data-dir", "{data}", "--scene", "Boot"}, 2, "'Boot' is not a scene of the build list"},
        // Runs that fail.
        {{"--headless", "--seconds", "1", "--data-dir", "{file}"}, 1, "cannot be used"},
        {{"--headless", "--seconds", "1", "--assets", "{empty}"}, 1, "has no catalogue.json"},
        {{"--headless", "--frames", "3"}, 1, "The boot did not complete within the run (3 frames"},
        {{"--headless", "--frames", "0"}, 1, "The boot did not complete within the run (0 frames"},
    };
    // A new folder for each row keeps a player saved by one run from changing the next.
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the program starts. It stands where a data folder is expected.
        std::ofstream(dir / "file") << "not a folder";
        std::filesystem::create_directories(dir / "empty");
        std::vector<std::string> args;
        bool hasDataDir = false;
        for (const auto& a : c.args) {
            hasDataDir = hasDataDir || a == "--data-dir";
            // Only a whole argument is replaced; a placeholder inside a longer string would reach
            // the program unchanged.
            if (a == "{data}")
                args.push_back(dir / "data");
            else if (a == "{file}")
                args.push_back(dir / "file");
            else if (a == "{empty}")
                args.push_back(dir / "empty");
            else
                args.push_back(a);
        }
        // Added only when the row has no --data-dir of its own, so the row with an empty folder
        // name keeps it, and the other runs stay out of the default data folder.
        if (!hasDataDir) args.insert(args.end(), {"--data-dir", dir / "data"});
        std::string line;
        // Built from the row's own arguments, so a failure message shows the placeholders as
        // written in the table.
        for (const auto& a : c.args) line += a + " ";

        auto run = RunRagflip(args);
        // The checks in this loop do not stop the test, so one failing row still lets the later
        // ones run.
        EXPECT_EQ(run.exitCode, c.exitCode) << line << "\n" << run.err;
        // A sanitizer's report exits with 1 too: that is a crash, not the answer.
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << line << "\n" << run.err;
        if (!c.says.empty()) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << "\n" << run.err;
            EXPECT_TRUE(run.out.empty()) << line;
        }
        if (c.exitCode == 0) {
            // Warnings are allowed in a good run; only lines marked as errors fail it.
            EXPECT_EQ(run.err.find("[error]"), std::string::npos) << line << "\n" << run.err;
        }
    }
}

TEST(Scenes, TheNamedSceneComesUpAfterTheBootInsteadOfTheGameScene) {
    TestSupport::TempDir dir;
    auto run = RunRagflip({"--headless", "--seconds", "2", "--report", "--scene", "showcase", "--data-dir", dir / "data"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With exceptions turned off, bad JSON gives a discarded value, so the next check fails and
    // prints the output instead of the test ending in a parse error.
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["boot_completed"], true);
    // Compares the whole list, so a Game scene loaded alongside, or a boot scene left behind,
    // would also fail.
    EXPECT_EQ(report["scenes"], (nlohmann::json{"showcase"})) << run.out;

    // The control run: the same folder and length without --scene gives Game, which shows that the
    // option made the difference and that the choice was not stored.
    auto plain = RunRagflip({"--headless", "--seconds", "2", "--report", "--data-dir", dir / "data"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(nlohmann::json::parse(plain.out)["scenes"], (nlohmann::json{"Game"})) << plain.out;
}

}  // namespace
