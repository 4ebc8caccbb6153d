// The races: the physics and logic of a race step, a drawn race frame, and
// building a track scene.
//
//   BM_RaceStep/T    one fixed step (0.02 s) of a race on track T+1 with five
//                    cars (the player's car driven by the computer, four
//                    opponents), headless, after the start; median and p99
//   BM_RaceFrame/T   a whole frame in the window at 1280x720 (input, logic,
//                    drawing, swap) of the same race, the chase camera on the
//                    player's car; median and p99
//   BM_TrackLoad/T   building the track scene: its circuit, cars, HUD,
//                    colliders and navigation mesh
//
// The drawn frames on two cores under Mesa's software rasteriser:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24"
//       build/bench_race --benchmark_filter=RaceFrame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/race_autopilot.h"
#include "content/race_scene.h"
#include "platform/app/window_app.h"
#include "platform/core/random.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "progress/alldata.h"

namespace {

using namespace mivrel;
using Clock = std::chrono::steady_clock;

std::filesystem::path tempRoot() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("mivrel-bench-race-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

void report(benchmark::State& state, std::vector<double> v, const char* unit) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    state.counters[std::string("median_") + unit] = v[v.size() / 2];
    state.counters[std::string("p99_") + unit] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// The record with every challenge of `track` won, and the last challenge
// chosen: four opponents and the player's car on the grid.
void prepareRace(Engine& engine, int track) {
    Random::seed(5);
    engine.scenes().registerScene("boot", [](Scene& s) { s.createObject("alldata").addComponent<alldata>(); });
    engine.scenes().openNow("boot");
    alldata::Instance->raceprogress[size_t(track)] = 6;
    engine.settings().setInt("racetype", 1);
    engine.scenes().registerScene("track" + std::to_string(track + 1), [track](Scene& s) {
        buildRaceScene(s, trackPlan(track), track);
        putComputerAtWheelOfPlayerCars(s);
    });
}

void BM_RaceStep(benchmark::State& state) {
    const int track = int(state.range(0));
    const auto root = tempRoot();
    {
        Engine engine(root / "files");
        prepareRace(engine, track);
        engine.scenes().openNow("track" + std::to_string(track + 1));
        for (int i = 0; i < 50 * 15; ++i) engine.frame(Time::kFixedDeltaTime);  // the countdown and the first bends
        std::vector<double> us;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            engine.frame(Time::kFixedDeltaTime);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(s);
            us.push_back(s * 1e6);
        }
        report(state, us, "us");
        engine.scenes().unloadAll();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_RaceStep)->DenseRange(0, 3)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RaceFrame(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return;
    }
    const int track = int(state.range(0));
    const auto root = tempRoot();
    {
        Engine engine(root / "files");
        std::string why;
        auto app = WindowApp::open("Mivrel race frame", 1280, 720, &why);
        if (!app) {
            state.SkipWithError(why.c_str());
            return;
        }
        prepareRace(engine, track);
        engine.scenes().openNow("track" + std::to_string(track + 1));
        // Past the countdown; the first draws upload meshes and build batches.
        for (int i = 0; i < 60 * 8; ++i) app->frame(engine, 1.0f / 60);
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            app->frame(engine, 1.0f / 60);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(s);
            ms.push_back(s * 1000);
        }
        report(state, ms, "ms");
        state.counters["triangles"] = double(app->renderer().stats().triangles);
        engine.scenes().unloadAll();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_RaceFrame)->DenseRange(0, 3)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TrackLoad(benchmark::State& state) {
    const int track = int(state.range(0));
    const auto root = tempRoot();
    {
        Engine engine(root / "files");
        prepareRace(engine, track);
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            engine.scenes().openNow("track" + std::to_string(track + 1));
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(s);
            ms.push_back(s * 1000);
            state.PauseTiming();
            engine.scenes().openNow("boot");
            state.ResumeTiming();
        }
        report(state, ms, "ms");
        engine.scenes().unloadAll();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_TrackLoad)->DenseRange(0, 3)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
