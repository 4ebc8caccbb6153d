// What the frame benchmarks share: a data directory of their own, a window
// to draw in, and the loop that times one frame per iteration and reports
// the median and the 99th percentile.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "content/game_content.h"
#include "content/pause_menu.h"
#include "platform/app/window_app.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"

namespace mivrel::bench {

// A fresh directory under the system's temporary folder, removed with all
// it holds when this goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("mivrel-bench-" + tag + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The median and the 99th percentile of `samples` as the counters
// <median>_<unit> and p99_<unit>.
inline void reportPercentiles(benchmark::State& state, std::vector<double> samples, const std::string& unit,
                              const std::string& median = "median") {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters[median + "_" + unit] = samples[samples.size() / 2];
    state.counters["p99_" + unit] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters["max_" + unit] = samples.back();
}

// How a frame loop counts.
struct FrameTiming {
    // The iteration's time is the frame's own (the benchmark registered with
    // UseManualTime); otherwise the library times the iteration itself.
    bool manualTime = true;
    // Counters in milliseconds ("ms") or microseconds ("us").
    const char* unit = "ms";
    // The median's counter: median_<unit>, or p50_<unit> as the drawn
    // frames report it.
    const char* median = "median";
};

// Runs `frame` once per iteration of `state`, each timed on the wall clock,
// and reports the median and the 99th percentile.
// `after` runs after each timed frame, outside the frame's time when the
// iteration's time is the frame's own.
template <class Frame, class After = void (*)()>
void timeFrames(
    benchmark::State& state, Frame&& frame, FrameTiming timing = {}, After&& after = [] {}) {
    using Clock = std::chrono::steady_clock;
    const double scale = std::string(timing.unit) == "us" ? 1e6 : 1e3;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (timing.manualTime) state.SetIterationTime(seconds);
        samples.push_back(seconds * scale);
        after();
    }
    reportPercentiles(state, std::move(samples), timing.unit, timing.median);
}

// A window of the game's size to draw in, or nothing: the benchmark is then
// skipped with the reason (no display, no GL context).
inline std::unique_ptr<WindowApp> openBenchWindow(benchmark::State& state, const char* title, int width = 1280,
                                                  int height = 720) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return nullptr;
    }
    std::string why;
    auto window = WindowApp::open(title, width, height, &why);
    if (!window) state.SkipWithError(("no window: " + why).c_str());
    return window;
}

// A game started up to its main menu, every scene of the game registered, in
// a scratch directory of its own.
struct MenuGame {
    explicit MenuGame(const std::string& tag = "game") : root(tag) {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        for (int i = 0; i < 20 && engine->scenes().activeSceneName() != "mainmenu"; ++i) engine->frame(1.0f / 60);
    }
    ~MenuGame() {
        engine->scenes().unloadAll();
        engine.reset();
    }
    MenuGame(const MenuGame&) = delete;
    MenuGame& operator=(const MenuGame&) = delete;

    ScratchDir root;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(root.path() / "files");
};

// A window opened after another one of the same process closed may start
// without the focus, and the game pauses as it does when the player switches
// away: its dimmed pause screen over a still scene is not the place's frame.
// Returns whether the game was paused.
inline bool resumeIfPaused(Engine& engine) {
    auto* pause = engine.findObjectOfType<PauseMenu>();
    if (!pause || !pause->paused()) return false;
    pause->resume();
    return true;
}

// The same look between timed frames, at no cost: the pause menu is found
// once per scene. Looking for it walks every object of the scene (in the
// city most of a millisecond), and between two timed frames that is time
// the rasteriser's threads have the cores to themselves to finish the frame
// before, which the game's own loop never gives them.
class PauseWatch {
public:
    explicit PauseWatch(Engine& engine) : engine_(engine) {}
    bool resumeIfPaused() {
        if (engine_.scenes().activeSceneName() != scene_) {
            scene_ = engine_.scenes().activeSceneName();
            pause_ = engine_.findObjectOfType<PauseMenu>();
        }
        if (!pause_ || !pause_->paused()) return false;
        pause_->resume();
        return true;
    }

private:
    Engine& engine_;
    std::string scene_;
    PauseMenu* pause_ = nullptr;
};

// Runs `frames` frames of 1/60 s in `window` (a scene's first draws, a
// countdown), the game kept from pausing for the lost focus.
inline void runWindowFrames(WindowApp& window, Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
        window.frame(engine, 1.0f / 60);
        resumeIfPaused(engine);
    }
}

// Times drawn frames of the scene on screen in `window`, one frame of 1/60 s
// game time per iteration (register with UseManualTime): counters p50_ms,
// p99_ms and max_ms over all frames, what the last one drew, and
// paused_frames (frames the game was found paused after: they should be none).
// `afterFrame` runs after each frame, outside its time (to read its stats);
// so does the look for a paused game, which costs nothing (PauseWatch): the
// frames follow each other as closely as in the game's own loop.
template <class AfterFrame = void (*)()>
void timeWindowFrames(
    benchmark::State& state, WindowApp& window, Engine& engine, AfterFrame&& afterFrame = [] {}) {
    PauseWatch watch(engine);
    watch.resumeIfPaused();
    int paused = 0;
    timeFrames(
        state, [&] { window.frame(engine, 1.0f / 60); }, {.median = "p50"},
        [&] {
            state.PauseTiming();
            if (watch.resumeIfPaused()) ++paused;
            afterFrame();
            state.ResumeTiming();
        });
    state.counters["paused_frames"] = paused;
    const GlRenderer::Stats& st = window.renderer().stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["batches"] = st.batchesDrawn;
    state.counters["triangles"] = st.triangles;
    state.counters["particles"] = st.particles;
    state.counters["ui_quads"] = st.uiQuads;
    state.counters["ui_sharp"] = st.uiQuadsSharp;
    state.counters["ui_opaque"] = st.uiQuadsOpaque;
    state.counters["ui_flat"] = st.uiQuadsFlat;
    state.counters["kept"] = st.camerasKept;
    state.counters["view_w"] = st.viewWidth;
}

}  // namespace mivrel::bench
