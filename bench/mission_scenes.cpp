// The three mission scenes: how long each takes to open, and its drawn
// frames at 1280x720 while the mission is under way.
//
//   BM_ParkingLoad, BM_TrucksLoad, BM_StuntLoad
//                        the scene opened in a running game (builder, awake,
//                        the first frame with the set-up's start), as when a
//                        city zone's loading screen opens it; shared textures
//                        and meshes already made after the first iteration
//   BM_ParkingWindowFrame, BM_TrucksWindowFrame, BM_StuntWindowFrame
//                        one drawn frame in a 1280x720 window after the
//                        start button, the car driving with the pedal held
//                        (in the trucks test level 3: three trucks out);
//                        counters p50_ms and p99_ms over all frames, draw
//                        calls and triangles of the last one
//
//   bench_mission_scenes --benchmark_filter=Load --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_mission_scenes --benchmark_filter=Window
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_mission_scenes --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "driving/SmoothLookAtMain.h"
#include "missions/parkingtestmanager.h"
#include "missions/stunttestmanager.h"
#include "missions/trucktestmanager.h"
#include "platform/app/window_app.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "window_loop.h"

namespace {

using namespace mivrel;

// A game at its main menu, the trucks test at level 3 (three trucks out).
struct Game : bench::MenuGame {
    Game() : MenuGame("missions") { engine->settings().setInt("trucktestlevel", 3); }
};

void loads(benchmark::State& state, const char* scene) {
    Game g;
    for (auto _ : state) {
        g.engine->scenes().openNow(scene);
        g.engine->frame(1.0f / 60);
    }
}

void BM_ParkingLoad(benchmark::State& state) { loads(state, "parkingtest"); }
BENCHMARK(BM_ParkingLoad)->Unit(benchmark::kMillisecond);
void BM_TrucksLoad(benchmark::State& state) { loads(state, "truckstest"); }
BENCHMARK(BM_TrucksLoad)->Unit(benchmark::kMillisecond);
void BM_StuntLoad(benchmark::State& state) { loads(state, "stunttest"); }
BENCHMARK(BM_StuntLoad)->Unit(benchmark::kMillisecond);

// Each mission's start button.
void startMission(Scene& s) {
    if (auto* m = s.findObjectOfType<parkingtestmanager>()) m->startparking();
    if (auto* m = s.findObjectOfType<trucktestmanager>()) m->starttrucktest();
    if (auto* m = s.findObjectOfType<stunttestmanager>()) m->starttest();
}

void windowFrames(benchmark::State& state, const char* scene) {
    auto window = bench::openBenchWindow(state, "mivrel bench");
    if (!window) return;
    Game g;
    g.engine->scenes().openNow(scene);
    bench::runWindowFrames(*window, *g.engine, 1);
    startMission(g.engine->scene());
    bench::runWindowFrames(*window, *g.engine, 30);  // the camera finds the car
    if (auto* cam = g.engine->scene().findWithTag("MainCamera"))
        if (auto* chase = cam->getComponent<SmoothLookAtMain>()) chase->up();
    bench::timeWindowFrames(state, *window, *g.engine);
}

void BM_ParkingWindowFrame(benchmark::State& state) { windowFrames(state, "parkingtest"); }
BENCHMARK(BM_ParkingWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_TrucksWindowFrame(benchmark::State& state) { windowFrames(state, "truckstest"); }
BENCHMARK(BM_TrucksWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_StuntWindowFrame(benchmark::State& state) { windowFrames(state, "stunttest"); }
BENCHMARK(BM_StuntWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
