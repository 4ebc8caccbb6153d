// The window's own behaviour: closing it quits, minimising it pauses the
// game, F11 and Alt+Enter switch fullscreen, a stall reaches the game as at
// most a tenth of a second. These need a display: where there is none the
// test runs itself again under xvfb-run (and is skipped without it).
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/app/window_app.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/engine.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Drives a real WindowApp with events pushed into SDL's queue and checks what the engine sees of
// them. Without a display, which includes an empty DISPLAY, the fixture skips its tests, and the
// last test starts this same program again under xvfb-run and takes its exit code as the result.
// The variable MIVREL_WINDOW_TESTS marks that second run, so that it doesn't start a third.
bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

bool haveXvfbRun() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

// Runs this test program's window tests under a virtual display.
int runSelfUnderXvfb() {
    // readlink() writes no terminating zero. The buffer is zeroed and one byte held back, so the
    // path is always a proper string.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    const std::string cmd = "MIVREL_WINDOW_TESTS=1 xvfb-run -a -n " + std::to_string(testing::xvfbFirstDisplay()) +
                            " -s '-screen 0 1280x720x24' '" + std::string(self) +
                            "' --gtest_filter='WindowLoopTest.*' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // system() returns an encoded wait status, so the exit code has to be unpacked; a run ended by
    // a signal gives -1 and can't pass for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs a display (WindowLoopUnderXvfb runs these)";
        std::string why;
        app_ = WindowApp::open("Mivrel test", 320, 180, &why);
        if (!app_) GTEST_SKIP() << why;
        fx_.engine->scenes().registerScene("empty", [](Scene& s) { s.createObject("nothing"); });
        fx_.engine->scenes().openNow("empty");
    }
    void TearDown() override {
        // Scenes go while the window still exists. This also runs after a skipped SetUp(), when
        // app_ may be null.
        if (fx_.engine) fx_.engine->scenes().unloadAll();
        app_.reset();
    }
    static void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }
    static void pushKey(SDL_Keycode key, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        // The release follows the press, so the key doesn't count as held in later frames.
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
    // Finds the window through the thread's current GL context, so it is null unless a context is
    // current.
    static SDL_Window* window() { return SDL_GL_GetCurrentWindow(); }

    testing::EngineFixture fx_;
    std::unique_ptr<WindowApp> app_;
};

TEST_F(WindowLoopTest, ClosingTheWindowQuitsTheGame) {
    RunOptions opt;
    opt.frames = 1000;
    // The event is already queued when run() starts, so the loop must end at once, far short of
    // its 1000 frames.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    const uint64_t frames = app_->run(*fx_.engine, opt);
    EXPECT_TRUE(fx_.engine->quitRequested());
    EXPECT_LT(frames, 2u);
}

TEST_F(WindowLoopTest, AMinimisedWindowPausesTheGame) {
    ASSERT_TRUE(app_->frame(*fx_.engine, 1.f / 60));
    const uint64_t before = fx_.engine->time().frameCount;
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    // frame() returns false when it ran no game frame.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(app_->frame(*fx_.engine, 1.f / 60));
    EXPECT_EQ(fx_.engine->time().frameCount, before) << "no game frame while minimised";
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(app_->frame(*fx_.engine, 1.f / 60));
    EXPECT_EQ(fx_.engine->time().frameCount, before + 1);
}

TEST_F(WindowLoopTest, F11AndAltEnterSwitchFullscreen) {
    // The desktop flag contains the bit of ordinary fullscreen, so this is true for either kind.
    auto fullscreen = [] { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(fullscreen());
    pushKey(SDLK_F11);
    app_->frame(*fx_.engine, 1.f / 60);
    EXPECT_TRUE(fullscreen());
    pushKey(SDLK_RETURN, KMOD_LALT);
    app_->frame(*fx_.engine, 1.f / 60);
    EXPECT_FALSE(fullscreen());
    pushKey(SDLK_RETURN);  // Enter alone is the game's
    app_->frame(*fx_.engine, 1.f / 60);
    EXPECT_FALSE(fullscreen());
}

// Stalls the frame loop once, in its third frame, and notes the frame times.
class Staller : public Behaviour {
public:
    std::vector<float> times;
    void update() override {
        times.push_back(gameTime().deltaTime);
        // The sleep comes after the third time is noted, so the stall shows in the fourth entry,
        // times[3], cut from 0.4 s to 0.1 s.
        if (times.size() == 3) std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
};

TEST_F(WindowLoopTest, FrameTimeFollowsTheClockButAStallCountsAsATenthOfASecond) {
    auto& staller = fx_.engine->scenes().activeScene().createObject("staller").addComponent<Staller>();
    RunOptions opt;
    opt.frames = 6;
    app_->run(*fx_.engine, opt);
    ASSERT_EQ(staller.times.size(), 6u);
    EXPECT_FLOAT_EQ(staller.times[3], 0.1f) << "the 400 ms stall";
    for (float t : staller.times) {
        EXPECT_GE(t, 0.f);
        EXPECT_LE(t, 0.1f);
    }
    // With a fixed frame time the clock is not read at all.
    staller.times.clear();
    // A quarter of a second is above the limit for measured times and must still arrive whole.
    opt.frameTime = 0.25f;
    opt.frames = 3;
    app_->run(*fx_.engine, opt);
    for (float t : staller.times) EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST(WindowLoopUnderXvfb, WindowTestsPassOnAVirtualDisplay) {
    if (haveDisplay() || std::getenv("MIVREL_WINDOW_TESTS")) GTEST_SKIP() << "the window tests run directly here";
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(runSelfUnderXvfb(), 0) << "run: xvfb-run -a tests_render --gtest_filter='WindowLoopTest.*'";
}

}  // namespace
}  // namespace mivrel
