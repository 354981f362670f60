// Runs the real binary in a window on a virtual display and looks at the PNG
// it writes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/RunBinary.h"
#include "tests/support/TempDir.h"

namespace {

struct XvfbRun {
    int exitCode = -1;
    std::string err;
};

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// xvfb-run -a -s "-screen 0 1080x1920x24" ragflip <args...>
XvfbRun UnderXvfbOnce(const std::vector<std::string>& args, const TestSupport::TempDir& dir, int attempt) {
    const std::string errPath = dir / "stderr.txt";
    const std::string rcPath = dir / "exit-code.txt";
    std::filesystem::remove(rcPath);
    // Tests run side by side: start the search for a free display number at
    // one of our own, so two runs rarely race for the same server.
    const std::string serverNum = std::to_string(200 + (::getpid() * 7 + attempt * 131) % 3000);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Mesa's driver and SDL's D-Bus link keep memory for the process's life; those reports are not ours.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::unsetenv("DISPLAY");
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr)) ::_exit(127);
        // The program's own exit code goes to a file: xvfb-run answers 5 of its
        // own when tidying its temporary folder races with the server's exit.
        ::setenv("RAGFLIP_RC_FILE", rcPath.c_str(), 1);
        std::vector<std::string> all = {"xvfb-run", "-a", "-n", serverNum, "-s", "-screen 0 1080x1920x24",
                                        "/bin/sh", "-c", "\"$0\" \"$@\"; echo $? > \"$RAGFLIP_RC_FILE\"",
                                        RAGFLIP_BINARY_FOR_RENDER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("xvfb-run", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    XvfbRun run;
    std::ifstream rc(rcPath);
    if (!(rc >> run.exitCode)) run.exitCode = 1000 + (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    return run;
}

XvfbRun UnderXvfb(const std::vector<std::string>& args, const TestSupport::TempDir& dir) {
    XvfbRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = UnderXvfbOnce(args, dir, attempt);
        // Lost a race for a display number: try another one.
        if (run.err.find("Xvfb failed to start") == std::string::npos) break;
    }
    return run;
}

// The opacity of a pop-up's full-screen blocker, as authored ("#rrggbbaa").
double BlockerOpacity(const std::string& panel) {
    std::ifstream in(TestSupport::SourceDir() / "assets" / "ui" / (panel + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const size_t blocker = json.find("\"Blocker\"");
    const size_t colour = json.find("\"color\": \"#", blocker);
    if (blocker == std::string::npos || colour == std::string::npos) return 0.0;
    const std::string hex = json.substr(colour + 11, 8);
    return hex.size() == 8 ? std::stoi(hex.substr(6, 2), nullptr, 16) / 255.0 : 0.0;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        if (!s) return false;
        width = s->w;
        height = s->h;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[static_cast<size_t>(y) * width * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                        static_cast<size_t>(width) * 4);
        SDL_FreeSurface(s);
        return true;
    }
    // Row 0 is the top of the picture.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Undoes a black overlay of opacity `alpha` drawn over everything.
    void Undim(double alpha) {
        for (size_t i = 0; i < rgba.size(); ++i)
            if (i % 4 != 3) rgba[i] = static_cast<uint8_t>(std::min(255.0, rgba[i] / (1.0 - alpha) + 0.5));
    }
    // Distinct colours in a box, each channel cut to 16 levels.
    std::map<uint32_t, int> Colours(int x0, int y0, int x1, int y1) const {
        std::map<uint32_t, int> counts;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = At(x, y);
                ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
            }
        return counts;
    }
};

TEST(Screenshot, TheShowcaseSceneAndItsTitleArePlainlyVisible) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): no virtual display to draw on";
    TestSupport::TempDir dir;
    const std::string shot = dir / "shot.png";
    const XvfbRun run =
        UnderXvfb({"--scene", "showcase", "--screenshot", shot, "--at", "1", "--data-dir", dir / "data"}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Screenshot saved to '" + shot + "' (540 x 960)"), std::string::npos) << run.err;

    Pixels png;
    ASSERT_TRUE(png.Load(shot)) << IMG_GetError();
    ASSERT_EQ(png.width, 540);
    ASSERT_EQ(png.height, 960);
    // A modal board, when one is up, dims the scene behind it by its
    // blocker's opacity: undo that to judge the scene itself.
    if (run.err.find("Welcome pop-up shown after") != std::string::npos) png.Undim(BlockerOpacity("ConfirmPopupPanel"));

    // The scene: sky, ground and lit shapes in the lower half give many colours.
    EXPECT_GT(png.Colours(0, 480, 540, 960).size(), 40u);
    EXPECT_GT(png.Colours(0, 0, 540, 960).size(), 100u);

    // The title band of the panel: light glyphs on the dark panel. The panel's
    // colour is the band's commonest; the glyphs differ from it clearly.
    const int x0 = 140, x1 = 400, y0 = 40, y1 = 100;
    const auto band = png.Colours(x0, y0, x1, y1);
    uint32_t panel = 0;
    int panelCount = 0;
    for (const auto& [colour, count] : band)
        if (count > panelCount) panel = colour, panelCount = count;
    const int pr = (panel >> 8) * 16, pg = ((panel >> 4) & 15) * 16, pb = (panel & 15) * 16;
    EXPECT_LT(pr + pg + pb, 3 * 110) << "the panel behind the title is dark";
    int glyph = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = png.At(x, y);
            if (p[0] + p[1] + p[2] > pr + pg + pb + 300) ++glyph;
        }
    const int area = (x1 - x0) * (y1 - y0);
    EXPECT_GT(glyph, area / 20) << "too few title pixels: the text is not drawn";
    EXPECT_LT(glyph, area / 2) << "the band is flooded: not a text";

    // The panel's image shows the 1024 x 1024 preview target: the orange
    // figure its own camera sees far away from the main camera's view.
    auto count = [&](int bx0, int by0, int bx1, int by1, auto&& test) {
        int n = 0;
        for (int y = by0; y < by1; ++y)
            for (int x = bx0; x < bx1; ++x) n += test(png.At(x, y)) ? 1 : 0;
        return n;
    };
    const int orange = count(65, 140, 255, 330, [](const uint8_t* p) { return p[0] > 190 && p[1] > 70 && p[1] < 170 && p[2] < 90; });
    EXPECT_GT(orange, 1500) << "the preview image does not show the figure";
    // The button: green, with its white label.
    const int green = count(295, 255, 475, 315, [](const uint8_t* p) { return p[1] > 140 && p[0] < 100 && p[2] < 120; });
    const int white = count(295, 255, 475, 315, [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
    EXPECT_GT(green, 180 * 60 / 2);
    EXPECT_GT(white, 150) << "the button's label is missing";
}

TEST(Screenshot, TheWindowedRunPlaysTheHeadlessBootAndShowsItsPopUp) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): no virtual display to draw on";
    TestSupport::TempDir dir;
    const std::string shot = dir / "boot.png";
    const XvfbRun run = UnderXvfb({"--screenshot", shot, "--at", "1.5", "--data-dir", dir / "data"}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Boot completed after"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Welcome pop-up shown after"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;

    // The pop-up's light card in the middle of the screen; the game's menu and
    // course behind it lie under the pop-up's dim backdrop.
    Pixels png;
    ASSERT_TRUE(png.Load(shot)) << IMG_GetError();
    const uint8_t* card = png.At(270, 480);
    const int cardSum = card[0] + card[1] + card[2];
    EXPECT_GT(cardSum, 3 * 200) << "no pop-up card in the middle";
    long topSum = 0, samples = 0;
    for (int y = 0; y < 300; y += 10)
        for (int x = 0; x < 540; x += 10, ++samples) topSum += png.At(x, y)[0] + png.At(x, y)[1] + png.At(x, y)[2];
    EXPECT_LT(static_cast<double>(topSum) / samples, 0.45 * cardSum) << "what lies behind the pop-up is not dimmed";
}

TEST(Screenshot, SeveralShotsInOneRunAreAllTakenAndTheRunEndsAfterTheLast) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): no virtual display to draw on";
    TestSupport::TempDir dir;
    const std::string early = dir / "early.png", late = dir / "late.png";
    // Given out of order: each --at belongs to the --screenshot in the same position.
    const XvfbRun run = UnderXvfb(
        {"--screenshot", late, "--at", "1.2", "--screenshot", early, "--at", "0.8", "--data-dir", dir / "data"}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t earlyAt = run.err.find("Screenshot saved to '" + early + "'");
    const size_t lateAt = run.err.find("Screenshot saved to '" + late + "'");
    ASSERT_NE(earlyAt, std::string::npos) << run.err;
    ASSERT_NE(lateAt, std::string::npos) << run.err;
    EXPECT_LT(earlyAt, lateAt) << "taken in time order";
    Pixels a, b;
    EXPECT_TRUE(a.Load(early));
    EXPECT_TRUE(b.Load(late));
}

TEST(Screenshot, AScreenshotThatCannotBeWrittenFailsTheRun) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): no virtual display to draw on";
    TestSupport::TempDir dir;
    const std::string shot = dir / "missing-folder/shot.png";
    const XvfbRun run = UnderXvfb({"--screenshot", shot, "--at", "0", "--data-dir", dir / "data"}, dir);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Renderer: cannot write the screenshot '" + shot + "'"), std::string::npos) << run.err;
}

TEST(Screenshot, WithoutAUsableDisplayTheProgramRunsHeadless) {
    TestSupport::TempDir dir;
    // A video driver that does not exist: SDL cannot open any window. (SDL
    // leaves its D-Bus connection to the process, so no leak check here.)
    const auto noServer = TestSupport::RunRagflip(
        {"--frames", "30", "--report", "--data-dir", dir / "data"},
        {"DISPLAY=:12345", "SDL_VIDEODRIVER=no-such-driver", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(noServer.exitCode, 0) << noServer.err;
    EXPECT_NE(noServer.err.find("Renderer: cannot start SDL video"), std::string::npos) << noServer.err;
    EXPECT_NE(noServer.out.find("\"headless\":true"), std::string::npos) << noServer.out;
    EXPECT_NE(noServer.out.find("\"frames\":30"), std::string::npos) << noServer.out;

    // Asked for a screenshot it cannot take: it says so and the run fails.
    const auto shot = TestSupport::RunRagflip({"--frames", "3", "--screenshot", dir / "s.png", "--data-dir", dir / "data"},
                                              {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_NE(shot.err.find("No screenshot '" + (dir / "s.png") + "': there is no window to take it from"),
              std::string::npos)
        << shot.err;
}

}  // namespace
