// Scene changes as the player sees them in the window: the start of the
// game to the first main-menu frame, and Play in the menu to the city
// through the loading screen, frames running on the clock as in a real run.
//
//   BM_WindowStartToMenu   window open, start-up scene, loading screen, the
//                          first drawn main-menu frame (in process: exec and
//                          dynamic linking not counted)
//   BM_WindowPlayToCity    the menu's Play to the first drawn city frame
//   BM_WindowGarageFromMenu  the same for the garage
//   BM_WindowSelectionToTrack  the race selection's first track, new
//                          challenge, to the first drawn frame of the track
//
// Counters: `ms` (median, per run), `longest_frame_ms` (the longest gap
// between two frames shown during the change, or from the first frame of a
// start to the menu's: a frozen picture),
// `loading_frames` (frames drawn by the loading screen).
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24"
//       build/bench/bench_loading --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// With MIVREL_GRAB_DIR set, BM_WindowStartToMenu and BM_WindowPlayToCity
// also keep a screen grab every 50 ms of their first run and write them into
// that folder afterwards (start_000.png ..., grab_000.png ...); reading the
// pixels back costs each grabbed frame a few milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "flow/mainmenu.h"
#include "platform/app/window_app.h"
#include "platform/core/log.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"
#include "platform/services/screen_capture.h"
#include "platform/storage/settings_store.h"
#include "racing/cellect.h"

namespace {

using namespace mivrel;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

std::filesystem::path tempRoot() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("mivrel-bench-loading-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

// Runs frames on the clock, as WindowApp::run does, until `done` holds
// after a drawn frame.
struct ClockedFrames {
    ClockedFrames(WindowApp& a, Engine& e) : app(a), engine(e) {}
    WindowApp& app;
    Engine& engine;
    Clock::time_point last = Clock::now();
    double longestMs = 0;
    int frames = 0;
    std::string grabDir, grabPrefix = "grab";
    Clock::time_point lastGrab{};
    std::vector<Image> grabs;  // kept in memory, written after the run

    ~ClockedFrames() {
        for (size_t i = 0; i < grabs.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%03zu.png", grabPrefix.c_str(), i);
            writePng(std::filesystem::path(grabDir) / name, grabs[i]);
        }
    }

    template <class Done>
    bool until(Done done, double timeoutMs = 20000) {
        const auto t0 = Clock::now();
        while (msSince(t0) < timeoutMs) {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last).count();
            if (frames > 0) longestMs = std::max(longestMs, gap);
            if (std::getenv("MIVREL_FRAME_LOG") && frames > 0)
                std::fprintf(stderr, "frame %d %.1f ms (%s)\n", frames, gap, engine.scenes().activeSceneName().c_str());
            last = now;
            app.frame(engine, static_cast<float>(std::clamp(gap / 1000, 0.0, 0.1)));
            ++frames;
            if (!grabDir.empty() && (grabs.empty() || now - lastGrab >= std::chrono::milliseconds(50))) {
                int w = 0, h = 0;
                app.drawableSize(w, h);
                grabs.push_back(app.renderer().readPixels(w, h));  // the frame just drawn
                lastGrab = now;
            }
            if (done()) return true;
        }
        return false;
    }
    // Waits for the last frame to be drawn and counts it as a frame.
    void finish() {
        app.renderer().readPixels(1, 1);
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    }
};

struct Game {
    std::filesystem::path root = tempRoot();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowApp> app;
    std::string error;

    double startLongestMs = 0;  // the longest frame from the first shown to the menu's

    // The window and the game up to its first drawn main-menu frame.
    bool start(double* ms = nullptr, const char* grabDir = nullptr) {
        const auto t0 = Clock::now();
        engine = std::make_unique<Engine>(root / "files");
        registerGameScenes(engine->scenes());
        app = WindowApp::open("Mivrel loading", 1280, 720, &error);
        if (!app) return false;
        engine->scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
        engine->scenes().openNow(kStartupScene);
        ClockedFrames f{*app, *engine};
        if (grabDir) {
            f.grabDir = grabDir;
            f.grabPrefix = "start";
        }
        if (!f.until([&] { return engine->scenes().activeSceneName() == "mainmenu"; })) return false;
        f.until([] { return true; });  // the first frame drawn with the menu's scripts started
        f.finish();
        startLongestMs = f.longestMs;
        if (ms) *ms = msSince(t0);
        return true;
    }
    ~Game() {
        if (engine) engine->scenes().unloadAll();
        app.reset();
        engine.reset();
        std::filesystem::remove_all(root);
    }
};

// MIVREL_FRAME_LOG also turns on the game's own notes on slow frames (what
// part of the frame took the time) and on start-up milestones.
const bool kFrameLog = [] {
    const bool on = std::getenv("MIVREL_FRAME_LOG") != nullptr;
    Trace::enable(on);
    Log::showDiagnostics(on);
    return on;
}();

void BM_WindowStartToMenu(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("needs a display: run under xvfb-run");
    const char* grab = std::getenv("MIVREL_GRAB_DIR");
    for (auto _ : state) {
        Game g;
        double ms = 0;
        const bool ok = g.start(&ms, grab);
        grab = nullptr;
        if (!ok) return state.SkipWithError(("the menu did not open: " + g.error).c_str());
        state.SetIterationTime(ms / 1000);
        state.counters["longest_frame_ms"] = g.startLongestMs;
    }
}
BENCHMARK(BM_WindowStartToMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// From `from` (the menu, or a scene opened at once after it) through the
// loading screen to `scene`, opened by `go`.
template <class Script>
void changeTo(benchmark::State& state, const char* from, const std::string& scene, void (*go)(Script&), bool grab) {
    if (!haveDisplay()) return state.SkipWithError("needs a display: run under xvfb-run");
    for (auto _ : state) {
        Game g;
        if (!g.start()) return state.SkipWithError(("the menu did not open: " + g.error).c_str());
        if (g.engine->scenes().activeSceneName() != from) g.engine->scenes().openNow(from);
        ClockedFrames warm{*g.app, *g.engine};
        warm.until([&] { return warm.frames >= 30; });  // the screen settles (music, car)
        Script* script = g.engine->findObjectOfType<Script>();
        if (!script) return state.SkipWithError("the screen's script is missing");
        ClockedFrames f{*g.app, *g.engine};
        f.last = Clock::now();
        if (grab) f.grabDir = std::getenv("MIVREL_GRAB_DIR");
        const auto t0 = Clock::now();
        go(*script);
        int loadingFrames = 0;
        const bool arrived = f.until([&] {
            loadingFrames += g.engine->scenes().activeSceneName() == "loading";
            return g.engine->scenes().activeSceneName() == scene;
        });
        if (!arrived) return state.SkipWithError("the scene did not open");
        // The first frame of the scene with its scripts started is drawn too.
        f.until([&] { return true; });
        f.finish();
        state.SetIterationTime(msSince(t0) / 1000);
        state.counters["longest_frame_ms"] = f.longestMs;
        state.counters["loading_frames"] = loadingFrames;
        grab = false;
    }
}

void BM_WindowPlayToCity(benchmark::State& state) {
    changeTo<mainmenu>(
        state, "mainmenu", "freeride1", [](mainmenu& m) { m.play(); }, std::getenv("MIVREL_GRAB_DIR") != nullptr);
}
BENCHMARK(BM_WindowPlayToCity)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowGarageFromMenu(benchmark::State& state) {
    changeTo<mainmenu>(
        state, "mainmenu", "garage", [](mainmenu& m) { m.garage(); }, false);
}
BENCHMARK(BM_WindowGarageFromMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The race selection's first track and a new challenge, as the player picks them.
void BM_WindowSelectionToTrack(benchmark::State& state) {
    changeTo<cellect>(
        state, "cellectscene", "track1",
        [](cellect& c) {
            c.track1button();
            c.newchallenge();
        },
        false);
}
BENCHMARK(BM_WindowSelectionToTrack)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
