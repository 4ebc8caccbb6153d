// The races: the physics and logic of a race step, a drawn race frame, and
// building a track scene.
//
//   BM_RaceStep/T    one fixed step (0.02 s) of a race on track T+1 with five
//                    cars (the player's car driven by the computer, four
//                    opponents), headless, after the start; median and p99
//   BM_RaceFrame/T   a whole frame in the window at 1280x720 (input, logic,
//                    drawing, swap) of the same race, the chase camera on the
//                    player's car; p50 and p99
//   BM_TrackLoad/T   building the track scene: its circuit, cars, HUD,
//                    colliders and navigation mesh
//
// The drawn frames on two cores under Mesa's software rasteriser:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24"
//       build/bench_race --benchmark_filter=RaceFrame
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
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
#include "window_loop.h"

namespace {

using namespace mivrel;
using Clock = std::chrono::steady_clock;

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
    bench::ScratchDir root("race");
    Engine engine(root.path() / "files");
    prepareRace(engine, track);
    engine.scenes().openNow("track" + std::to_string(track + 1));
    for (int i = 0; i < 50 * 15; ++i) engine.frame(Time::kFixedDeltaTime);  // the countdown and the first bends
    bench::timeFrames(state, [&] { engine.frame(Time::kFixedDeltaTime); }, {.unit = "us"});
    engine.scenes().unloadAll();
}
BENCHMARK(BM_RaceStep)->DenseRange(0, 3)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RaceFrame(benchmark::State& state) {
    const int track = int(state.range(0));
    bench::ScratchDir root("race");
    Engine engine(root.path() / "files");
    auto app = bench::openBenchWindow(state, "Mivrel race frame");
    if (!app) return;
    prepareRace(engine, track);
    engine.scenes().openNow("track" + std::to_string(track + 1));
    // Past the countdown; the first draws upload meshes and build batches.
    bench::runWindowFrames(*app, engine, 60 * 8);
    bench::timeWindowFrames(state, *app, engine);
    engine.scenes().unloadAll();
}
BENCHMARK(BM_RaceFrame)->DenseRange(0, 3)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TrackLoad(benchmark::State& state) {
    const int track = int(state.range(0));
    bench::ScratchDir root("race");
    Engine engine(root.path() / "files");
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
    bench::reportPercentiles(state, std::move(ms), "ms");
    engine.scenes().unloadAll();
}
BENCHMARK(BM_TrackLoad)->DenseRange(0, 3)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
