// The real game in a real window on a virtual X display (xvfb-run), writing
// a screenshot of its last frame: the window opens at 1280x720, the loading
// screen shows and then the main menu, and the playground is drawn.
// Skipped where xvfb-run is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace mivrel {
namespace {

// Runs the built game as a child process under xvfb-run and judges it from outside, by its exit
// code, its printed text and the screenshot it leaves. runInWindow() starts the game and gathers
// the first two, and load() reduces a picture to a few figures, such as how many colours it has
// and how much of it the commonest one fills. The tests set loose bounds on those figures instead
// of comparing with stored pictures. The headless test at the end starts the game directly,
// without a display.
bool haveXvfb() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The last entry has no colon after it, so its end is the string's length and the next start
    // lies one past that, which ends the loop. For "/usr/bin:/bin" the starts are 0, 9 and then
    // 14, beyond the length of 13.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        if (std::filesystem::exists(std::filesystem::path(p.substr(start, end - start)) / "xvfb-run")) return true;
        start = end + 1;
    }
    return false;
}

struct GameRun {
    // Stays -1 when the command can't be started or is ended by a signal, so a check for 0 fails
    // in both cases.
    int exitCode = -1;
    std::string out;
};

// `env`: variable settings for the game's environment ("NAME=value ").
GameRun runInWindow(const std::string& args, const std::string& env = "") {
    // The settings go in front of the whole command, which is why env must end with a space; the
    // game inherits them through xvfb-run. Standard error is merged into the output, so a check on
    // the text covers both streams.
    const std::string cmd = env + "xvfb-run -a -n " + std::to_string(testing::xvfbFirstDisplay()) +
                            " -s '-screen 0 1280x720x24' '" + std::string(MIVREL_BINARY) + "' " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Called only after reading to the end of the output: a child with a full pipe would wait for
    // a reader and never exit.
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    size_t distinctColours = 0;
    // The defaults describe a failed load: no size, no colours and a share of 1, so a file that
    // can't be read fails the tests' bounds.
    double largestShare = 1;  // share of the pixels of the commonest colour
    double brightness = 0;    // mean, 0..255
};

Picture load(const std::filesystem::path& file) {
    Picture p;
    int n = 0;
    // The final 3 asks for RGB whatever the file holds, so the steps of three bytes below fit
    // pictures with an alpha channel too.
    unsigned char* px = stbi_load(file.c_str(), &p.w, &p.h, &n, 3);
    if (!px) return p;
    p.rgb.assign(px, px + size_t(p.w) * p.h * 3);
    stbi_image_free(px);
    std::map<uint32_t, size_t> counts;
    double sum = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        // Packs a pixel into one number to serve as the key: red 255, green 128, blue 0 becomes
        // 0xFF8000.
        ++counts[(uint32_t(p.rgb[i]) << 16) | (uint32_t(p.rgb[i + 1]) << 8) | p.rgb[i + 2]];
        sum += (p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2]) / 3.0;
    }
    p.distinctColours = counts.size();
    size_t most = 0;
    for (auto& [c, k] : counts) most = std::max(most, k);
    // At 1280x720 there are 921,600 pixels, so a share of 0.5 means that one colour fills 460,800
    // of them.
    p.largestShare = double(most) / double(p.w * p.h);
    p.brightness = sum / double(p.w * p.h);
    return p;
}

class WindowScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
    testing::TempDir tmp;
    // The single quotes are for the shell, which would otherwise split a path containing spaces.
    std::string dataDir() const { return "'" + (tmp.path() / "mivrel" / "files").string() + "'"; }
};

TEST_F(WindowScreenshotTest, ThePlaygroundIsDrawnIntoA1280x720Picture) {
    const auto shot = tmp.path() / "playground.png";
    GameRun r = runInWindow("--data-dir " + dataDir() + " --scene playground --seconds 2 --trace --screenshot '" +
                            shot.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The line break is part of the search, so a scene whose name merely begins with "playground"
    // doesn't match.
    EXPECT_NE(r.out.find("scene playground\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("scene mainmenu\n"), std::string::npos) << "--scene opens the playground instead\n" << r.out;
    ASSERT_TRUE(std::filesystem::exists(shot)) << r.out;
    const Picture p = load(shot);
    EXPECT_EQ(p.w, 1280);
    EXPECT_EQ(p.h, 720);
    EXPECT_GT(p.distinctColours, 500u) << "sky, ground, car, buttons and text";
    EXPECT_LT(p.largestShare, 0.5);
}

TEST_F(WindowScreenshotTest, TheLoadingScreenShowsAndThenTheMainMenu) {
    const auto loadingShot = tmp.path() / "loading.png";
    const auto menuShot = tmp.path() / "menu.png";
    // Frame 1 is the start-up scene, frame 2 the loading screen.
    GameRun a =
        runInWindow("--data-dir " + dataDir() + " --frames 2 --trace --screenshot '" + loadingShot.string() + "'");
    ASSERT_EQ(a.exitCode, 0) << a.out;
    EXPECT_NE(a.out.find("scene loading\n"), std::string::npos) << a.out;
    GameRun b =
        runInWindow("--data-dir " + dataDir() + " --seconds 3 --trace --screenshot '" + menuShot.string() + "'");
    ASSERT_EQ(b.exitCode, 0) << b.out;
    const size_t l = b.out.find("scene loading\n"), m = b.out.find("scene mainmenu\n");
    ASSERT_NE(l, std::string::npos) << b.out;
    ASSERT_NE(m, std::string::npos) << b.out;
    // find() gives the first place of each line, so this compares when the two scenes were first
    // entered.
    EXPECT_LT(l, m);

    const Picture loading = load(loadingShot), menu = load(menuShot);
    ASSERT_EQ(loading.w, 1280);
    ASSERT_EQ(menu.w, 1280);
    EXPECT_GT(loading.distinctColours, 4u) << "a title and dots over the backdrop, not one flat colour";
    // The loading screen is nearly all backdrop, so the bound is generous: about 4,600 pixels of
    // other colours are enough.
    EXPECT_LT(loading.largestShare, 0.995);
    EXPECT_GT(menu.distinctColours, 200u);
    EXPECT_LT(menu.largestShare, 0.6);
    EXPECT_NE(loading.rgb, menu.rgb);
}

TEST_F(WindowScreenshotTest, DiagnosticsStayOffTheTerminalUnlessTheRunAsks) {
    // This machine's own sound set-up may complain or not; a sound driver
    // that does not exist always makes "no device" diagnostics.
    GameRun plain = runInWindow("--data-dir " + dataDir() + " --frames 3");
    // Without --log or --trace the run must print nothing at all, as both output streams end up in
    // this text.
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "");
    const std::string noSound = "SDL_AUDIODRIVER=nosuchdriver ";
    const auto log = tmp.path() / "run.log";
    // The same missing sound driver is used twice: here the message must reach only the log file,
    // and in the traced run below it must appear in the output.
    GameRun quiet = runInWindow("--data-dir " + dataDir() + " --frames 3 --log '" + log.string() + "'", noSound);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    std::ifstream in(log);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("audio: no device"), std::string::npos) << logged;
    GameRun traced = runInWindow("--data-dir " + dataDir() + " --frames 3 --trace", noSound);
    EXPECT_NE(traced.out.find("audio: no device"), std::string::npos) << traced.out;
}

TEST_F(WindowScreenshotTest, AScreenshotThatCannotBeWrittenIsAFailure) {
    const auto blocked = tmp.path() / "taken.png";
    // A directory with something in it takes the screenshot's name, so the file can neither be
    // created there nor simply replace it.
    std::filesystem::create_directories(blocked / "inside");
    GameRun r = runInWindow("--data-dir " + dataDir() + " --frames 3 --screenshot '" + blocked.string() + "'");
    // The game's own failure is 1; on a loaded machine xvfb-run may end with
    // its own (5: its temporary directory not cleaned up) after it. Either
    // way the run must not pass as a success.
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("could not write the screenshot"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mivrel

namespace mivrel {
namespace {

TEST(HeadlessScreenshotTest, WithoutAWindowTheRunFailsAtOnceInsteadOfPretending) {
    testing::TempDir tmp;
    const auto shot = tmp.path() / "shot.png";
    // The game is started without xvfb-run in between, so the exit code is its own and can be
    // checked for exactly 1.
    const std::string cmd = std::string("'") + MIVREL_BINARY + "' --headless --frames 3 --data-dir '" +
                            (tmp.path() / "d").string() + "' --screenshot '" + shot.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 1024> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("no screenshot without a window"), std::string::npos) << out;
    // A failed run must not leave a file that could be taken for a real screenshot.
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace mivrel
