// The screens a player looks at longest between drives: the main menu (the
// active car turning on its stand in a city square under the menu's
// buttons) and the garage (the car on its turntable under the full-screen
// shop of colours, tyres and styles).
//
//   BM_MainMenuWindowFrame  one drawn frame of the main menu in a 1280x720
//                           window, the game's default graphics preset
//   BM_GarageWindowFrame    the same in the garage
//
// Counters p50_ms, p99_ms and max_ms over all frames; draws, batches,
// triangles and the 3D view's width of the last one.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_menu_scenes
#include <benchmark/benchmark.h>

#include "window_loop.h"

namespace {

using namespace mivrel;

void windowFrames(benchmark::State& state, const char* scene) {
    auto window = bench::openBenchWindow(state, "mivrel bench");
    if (!window) return;
    bench::MenuGame g("menus");
    g.engine->scenes().openNow(scene);
    // The first draws upload the car, the square and the canvas's pictures.
    bench::runWindowFrames(*window, *g.engine, 30);
    bench::timeWindowFrames(state, *window, *g.engine);
}

void BM_MainMenuWindowFrame(benchmark::State& state) { windowFrames(state, "mainmenu"); }
BENCHMARK(BM_MainMenuWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_GarageWindowFrame(benchmark::State& state) { windowFrames(state, "garage"); }
BENCHMARK(BM_GarageWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
