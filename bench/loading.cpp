// Scene changes as the player sees them in the window: the start of the
// game to the first main-menu frame, and Play in the menu to the city
// through the loading screen, frames running on the clock as in a real run.
//
//   BM_WindowStartToMenu   window open, start-up scene, loading screen, the
//                          first drawn main-menu frame (in process: exec and
//                          dynamic linking not counted)
//   BM_WindowPlayToCity    the menu's Play to the first drawn city frame
//   BM_WindowGarageFromMenu  the same for the garage
//
// Counters: `ms` (median, per run), `longest_frame_ms` (the longest gap
// between two frames shown during the change: a frozen picture),
// `loading_frames` (frames drawn by the loading screen).
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" \
//       build/bench/bench_loading --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// With MIVREL_GRAB_DIR set, BM_WindowPlayToCity also writes a screen grab
// every 50 ms of one run into that folder (grab_000.png, ...).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "flow/mainmenu.h"
#include "platform/app/window_app.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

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
    WindowApp& app;
    Engine& engine;
    Clock::time_point last = Clock::now();
    double longestMs = 0;
    int frames = 0;
    std::string grabDir;
    Clock::time_point lastGrab{};
    int grabs = 0;

    template <class Done>
    bool until(Done done, double timeoutMs = 20000) {
        const auto t0 = Clock::now();
        last = t0;
        while (msSince(t0) < timeoutMs) {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last).count();
            if (frames > 0) longestMs = std::max(longestMs, gap);
            last = now;
            std::string shot;
            if (!grabDir.empty() && (grabs == 0 || now - lastGrab >= std::chrono::milliseconds(50))) {
                char name[32];
                std::snprintf(name, sizeof name, "grab_%03d.png", grabs++);
                shot = (std::filesystem::path(grabDir) / name).string();
                lastGrab = now;
            }
            app.frame(engine, static_cast<float>(std::clamp(gap / 1000, 0.0, 0.1)), shot);
            ++frames;
            if (done()) return true;
        }
        return false;
    }
};

struct Game {
    std::filesystem::path root = tempRoot();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowApp> app;
    std::string error;

    // The window and the game up to its first drawn main-menu frame.
    bool start(double* ms = nullptr) {
        const auto t0 = Clock::now();
        engine = std::make_unique<Engine>(root / "files");
        registerGameScenes(engine->scenes());
        app = WindowApp::open("Mivrel loading", 1280, 720, &error);
        if (!app) return false;
        engine->scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
        engine->scenes().openNow(kStartupScene);
        ClockedFrames f{*app, *engine};
        if (!f.until([&] { return engine->scenes().activeSceneName() == "mainmenu"; })) return false;
        app->frame(*engine, 1.0f / 60);  // the first frame drawn with the menu's scripts started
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

void BM_WindowStartToMenu(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("needs a display: run under xvfb-run");
    for (auto _ : state) {
        Game g;
        double ms = 0;
        if (!g.start(&ms)) return state.SkipWithError(("the menu did not open: " + g.error).c_str());
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_WindowStartToMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the menu through the loading screen to `scene`, opened by `go`.
void menuTo(benchmark::State& state, const std::string& scene, void (mainmenu::*go)(), bool grab) {
    if (!haveDisplay()) return state.SkipWithError("needs a display: run under xvfb-run");
    for (auto _ : state) {
        Game g;
        if (!g.start()) return state.SkipWithError(("the menu did not open: " + g.error).c_str());
        ClockedFrames warm{*g.app, *g.engine};
        warm.until([&] { return warm.frames >= 30; });  // the menu settles (music, car)
        mainmenu* menu = g.engine->findObjectOfType<mainmenu>();
        if (!menu) return state.SkipWithError("no main menu");
        ClockedFrames f{*g.app, *g.engine};
        if (grab) f.grabDir = std::getenv("MIVREL_GRAB_DIR");
        const auto t0 = Clock::now();
        (menu->*go)();
        int loadingFrames = 0;
        const bool arrived = f.until([&] {
            loadingFrames += g.engine->scenes().activeSceneName() == "loading";
            return g.engine->scenes().activeSceneName() == scene;
        });
        if (!arrived) return state.SkipWithError("the scene did not open");
        // The first frame of the scene with its scripts started is drawn too.
        f.until([&] { return true; });
        state.SetIterationTime(msSince(t0) / 1000);
        state.counters["longest_frame_ms"] = f.longestMs;
        state.counters["loading_frames"] = loadingFrames;
        grab = false;
    }
}

void BM_WindowPlayToCity(benchmark::State& state) {
    menuTo(state, "freeride1", &mainmenu::play, std::getenv("MIVREL_GRAB_DIR") != nullptr);
}
BENCHMARK(BM_WindowPlayToCity)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowGarageFromMenu(benchmark::State& state) { menuTo(state, "garage", &mainmenu::garage, false); }
BENCHMARK(BM_WindowGarageFromMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
