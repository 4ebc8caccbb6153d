// Loading the city "freeride1" headless.
//
//   BM_CityLoad          the scene opened in a running game (builder, awake,
//                        the first frame with the set-up's start), as when the
//                        player presses Play; the game's shared textures and
//                        meshes are already made after the first iteration
//   BM_CityLayoutOnly    the streets, blocks and colliders alone, into an empty scene
//   BM_CityNavMesh       the navigation mesh built from the city's static colliders
//   BM_CityNavMeshBaked  the same mesh loaded whole from the file baked at build time
//   BM_CityNavMeshWithoutFile  the city opened without its baked file, run at 60
//                        frames a second of game time until its mesh is whole
//   BM_CityStep/1, /0    one frame of one fixed step of the running city with
//                        its traffic and police, and with them switched off
//   BM_MainMenuLoad      the main menu opened the same way, for scale
//   BM_ProcessToCity     a whole process, exec to the city's first frames (cold:
//                        every texture and mesh made for the first time)
//   BM_ProcessToMainMenu the same process to the main menu only
//   BM_CityWindowFrame   one drawn frame of the city in a 1280x720 window while
//                        the car drives down the street (skipped without a
//                        display); counters p50_ms and p99_ms over all frames
//   BM_PlaygroundWindowFrame  the same in the driving playground, for scale
//
//   bench_city_scene --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_city_scene --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/city.h"
#include "content/game_content.h"
#include "content/scenes/freeride1.h"
#include "content/scenes/scenes.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/app/window_app.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/nav_mesh.h"
#include "process_run.h"
#include "window_loop.h"

namespace {

using namespace mivrel;

using Game = bench::MenuGame;

void openAndFirstFrame(Game& g, const char* scene) {
    g.engine->scenes().openNow(scene);
    g.engine->frame(1.0f / 60);
}

void BM_CityLoad(benchmark::State& state) {
    Game g;
    for (auto _ : state) openAndFirstFrame(g, "freeride1");
}
BENCHMARK(BM_CityLoad)->Unit(benchmark::kMillisecond);

void BM_MainMenuLoad(benchmark::State& state) {
    Game g;
    for (auto _ : state) openAndFirstFrame(g, "mainmenu");
}
BENCHMARK(BM_MainMenuLoad)->Unit(benchmark::kMillisecond);

void BM_CityLayoutOnly(benchmark::State& state) {
    Game g;
    g.engine->scenes().registerScene("citylayout", [](Scene& s) { buildCity(s, freeride1Plan()); });
    for (auto _ : state) g.engine->scenes().openNow("citylayout");
}
BENCHMARK(BM_CityLayoutOnly)->Unit(benchmark::kMillisecond);

void BM_CityNavMesh(benchmark::State& state) {
    Game g;
    g.engine->scenes().registerScene("citylayout", [](Scene& s) { buildCity(s, freeride1Plan()); });
    g.engine->scenes().openNow("citylayout");
    NavMesh& mesh = g.engine->scene().module<NavMesh>();
    for (auto _ : state)
        if (!mesh.build()) state.SkipWithError("no navigation mesh");
    state.counters["tiles"] = mesh.tileCount();
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_CityNavMesh)->Unit(benchmark::kMillisecond);

void BM_CityNavMeshBaked(benchmark::State& state) {
    Game g;
    g.engine->scenes().openNow("freeride1");
    NavMesh& mesh = g.engine->scene().module<NavMesh>();
    const std::string file = freeride1NavMeshFile().string();
    for (auto _ : state)
        if (!mesh.loadBaked(file)) state.SkipWithError("no baked navigation mesh for this city");
    state.counters["tiles"] = mesh.tileCount();
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_CityNavMeshBaked)->Unit(benchmark::kMillisecond);

void BM_CityNavMeshWithoutFile(benchmark::State& state) {
    Game g;
    g.engine->scenes().registerScene("freeride1", [](Scene& s) {
        buildFreeride1(s);
        s.module<NavMesh>().settings.bakedFile.clear();
    });
    double gameSeconds = 0;
    for (auto _ : state) {
        g.engine->scenes().openNow("freeride1");
        const NavMesh& mesh = g.engine->scene().module<NavMesh>();
        int frames = 0;
        for (; !mesh.complete() && frames < 600; ++frames) g.engine->frame(1.0f / 60);
        if (!mesh.complete()) state.SkipWithError("the mesh was not whole after ten seconds");
        gameSeconds = frames / 60.0;
    }
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_CityNavMeshWithoutFile)->Unit(benchmark::kMillisecond);

// One frame of exactly one fixed physics step of the running city (scripts,
// physics, triggers, the navigation agents), with its traffic and police
// (arg 1) or with them switched off (arg 0), the player's car standing.
void BM_CityStep(benchmark::State& state) {
    Game g;
    g.engine->scenes().openNow("freeride1");
    for (int i = 0; i < 150; ++i) g.engine->frame(0.02f);  // the mesh is in, the traffic under way
    if (state.range(0) == 0)
        for (const auto& o : g.engine->scene().objects())
            if (o->compareTag("police1") || o->name().rfind("traffic", 0) == 0 || o->name().rfind("navtraffic", 0) == 0)
                o->setActive(false);
    for (auto _ : state) g.engine->frame(0.02f);
}
BENCHMARK(BM_CityStep)->Arg(1)->Arg(0)->Iterations(1500)->Unit(benchmark::kMillisecond);

using mivrel::bench::runProcess;

void processRuns(benchmark::State& state, std::vector<std::string> extra) {
    bench::ScratchDir root("city");
    int i = 0;
    for (auto _ : state) {
        std::vector<std::string> args{MIVREL_BINARY, "--headless",
                                      "--frames",    "8",
                                      "--data-dir",  (root.path() / std::to_string(i++) / "files").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        if (runProcess(args) != 0) state.SkipWithError("the game failed");
    }
}

void BM_ProcessToCity(benchmark::State& state) { processRuns(state, {"--scene", "freeride1"}); }
BENCHMARK(BM_ProcessToCity)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ProcessToMainMenu(benchmark::State& state) { processRuns(state, {}); }
BENCHMARK(BM_ProcessToMainMenu)->UseRealTime()->Unit(benchmark::kMillisecond);

// Frames of the city drawn in a window: the car drives away from the start
// with the pedal held, so the view moves through the streets.
void windowFrames(benchmark::State& state, const char* scene) {
    auto window = bench::openBenchWindow(state, "mivrel bench");
    if (!window) return;
    Game g("city");
    g.engine->scenes().openNow(scene);
    bench::runWindowFrames(*window, *g.engine, 30);  // the camera finds the car
    if (auto* cam = g.engine->scene().findWithTag("MainCamera"))
        if (auto* chase = cam->getComponent<SmoothLookAtMain>()) chase->up();
    bench::timeWindowFrames(state, *window, *g.engine);
    state.counters["dynamic"] = window->renderer().stats().renderersDrawn;
}
void BM_CityWindowFrame(benchmark::State& state) { windowFrames(state, "freeride1"); }
BENCHMARK(BM_CityWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
// The driving playground (open ground, a few props), for scale.
void BM_PlaygroundWindowFrame(benchmark::State& state) { windowFrames(state, "playground"); }
BENCHMARK(BM_PlaygroundWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
