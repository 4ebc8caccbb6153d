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
//   BM_CityWindowFragments, BM_PlaygroundWindowFragments  the fragments each
//                        kind of draw of the 3D view shades, per pixel of it
//                        (px_* counters; px_all is the overdraw)
//   BM_CityWindowAtScale/S/F, BM_PlaygroundWindowAtScale/S/F  the frames with
//                        the 3D view at S hundredths of the window each way
//                        (100: drawn straight into the window), stretched as
//                        the game does at that scale (F 0), smoothed (1) or
//                        sharp, nearest texel (2)
//   BM_CityWindowGoverned  the city's frames with the render scale following the
//                        frame time, as in play (counters scale, scale_min)
//   BM_CityWindowWithout/K  the city's frames without draws of kind K
//                        (GlRenderer::DrawKind; the last leaves out the 3D view)
//
//   bench_city_scene --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_city_scene --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <algorithm>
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
// How a run differs from the game's own frames.
struct FrameRun {
    GlRenderer::Probe probe;
    float renderScale = 0;  // of the 3D view; 0: the preset's
    bool governed = false;  // the render scale following the frame time, as in play
    GlRenderer::ViewStretch stretch = GlRenderer::ViewStretch::kAuto;
    GlRenderer::Schedule schedule{};
};
void windowFrames(benchmark::State& state, const char* scene, FrameRun run = {}) {
    auto window = bench::openBenchWindow(state, "mivrel bench");
    if (!window) return;
    Game g("city");
    g.engine->scenes().openNow(scene);
    bench::runWindowFrames(*window, *g.engine, 30);  // the camera finds the car
    if (auto* cam = g.engine->scene().findWithTag("MainCamera"))
        if (auto* chase = cam->getComponent<SmoothLookAtMain>()) chase->up();
    window->renderer().setProbe(run.probe);
    if (run.renderScale > 0) window->renderer().setRenderScale(run.renderScale);
    window->renderer().setViewStretch(run.stretch);
    window->setAdaptiveScale(run.governed);
    window->renderer().setSchedule(run.schedule);
    int narrowest = 1 << 30;
    double fragments[GlRenderer::kDrawKinds] = {}, viewPixels = 0;
    bench::timeWindowFrames(state, *window, *g.engine, [&] {
        const GlRenderer::Stats& st = window->renderer().stats();
        for (int k = 0; k < GlRenderer::kDrawKinds; ++k) fragments[k] += static_cast<double>(st.fragments[k]);
        viewPixels += static_cast<double>(st.viewWidth) * st.viewHeight;
        narrowest = std::min(narrowest, st.viewWidth);
    });
    const GlRenderer::Probe& probe = run.probe;
    // Fragments shaded per pixel of the 3D view, by kind of draw, and in all
    // (the overdraw).
    if (probe.countFragments && viewPixels > 0) {
        double all = 0;
        for (int k = 0; k < GlRenderer::kDrawKinds; ++k) {
            all += fragments[k];
            if (fragments[k] > 0)
                state.counters[std::string("px_") + GlRenderer::drawKindName(k)] = fragments[k] / viewPixels;
        }
        state.counters["px_all"] = all / viewPixels;
    }
    const GlRenderer::Stats& st = window->renderer().stats();
    state.counters["dynamic"] = st.renderersDrawn;
    // The render scale of the last frame and the lowest one drawn at.
    state.counters["scale"] = static_cast<double>(st.viewWidth) / 1280;
    state.counters["scale_min"] = static_cast<double>(narrowest) / 1280;
}
void BM_CityWindowFrame(benchmark::State& state) { windowFrames(state, "freeride1"); }
BENCHMARK(BM_CityWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same frames with the probe counting the fragments each kind of draw
// shades (the frame waits for them at its end: its time is not the game's).
void BM_CityWindowFragments(benchmark::State& state) { windowFrames(state, "freeride1", {{true, 0}}); }
BENCHMARK(BM_CityWindowFragments)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_PlaygroundWindowFragments(benchmark::State& state) { windowFrames(state, "playground", {{true, 0}}); }
BENCHMARK(BM_PlaygroundWindowFragments)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
// The city's frames with one kind of draw left out (the argument, a
// GlRenderer::DrawKind; kDrawKinds leaves out the whole 3D view): what the
// kind costs is the difference to BM_CityWindowFrame.
void BM_CityWindowWithout(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kind < GlRenderer::kDrawKinds ? GlRenderer::drawKindName(kind) : "3D view");
    const unsigned skip = kind < GlRenderer::kDrawKinds ? 1u << kind : ~0u;
    windowFrames(state, "freeride1", {{false, skip}});
}
BENCHMARK(BM_CityWindowWithout)
    ->DenseRange(0, GlRenderer::kDrawKinds)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The city's frames handed to the rasteriser in other ways (arguments: the
// triangles of the solids per part, 0 for one part; 1 to show the frame
// before ahead of the view; 1 to flush the stretched view on its own).
GlRenderer::Schedule scheduleOf(const benchmark::State& state) {
    return {.trianglesPerFlush = static_cast<int>(state.range(0)),
            .showBeforeView = state.range(1) != 0,
            .flushStretch = state.range(2) != 0};
}
void scheduledFrames(benchmark::State& state, const char* scene) {
    FrameRun run;
    run.schedule = scheduleOf(state);
    windowFrames(state, scene, run);
}
void BM_CityWindowSchedule(benchmark::State& state) { scheduledFrames(state, "freeride1"); }
void BM_PlaygroundWindowSchedule(benchmark::State& state) { scheduledFrames(state, "playground"); }
void scheduleArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"tris", "showFirst", "flushStretch"});
    for (int tris : {0, 500, 1000, 1500, 3000, 6000}) b->Args({tris, 0, 0})->Args({tris, 0, 1});
    b->Args({3000, 1, 0})->Args({3000, 1, 1});
    b->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CityWindowSchedule)->Apply(scheduleArgs);
BENCHMARK(BM_PlaygroundWindowSchedule)->Apply(scheduleArgs);
// The city's and the playground's frames with the 3D view at another render
// scale than the preset's (the first argument, in hundredths; 33 is a third)
// and stretched the game's way at it, smoothed or sharp (the second, 0 to 2).
FrameRun atScale(const benchmark::State& state) {
    const auto s = state.range(0);
    FrameRun run;
    run.renderScale = s == 33 ? 1.0f / 3 : static_cast<float>(s) / 100;
    run.stretch = static_cast<GlRenderer::ViewStretch>(state.range(1));
    return run;
}
void scaleArgs(benchmark::internal::Benchmark* b) {
    b->Args({60, 1})->Args({60, 2})->Args({50, 2})->Args({50, 1})->Args({40, 1})->Args({33, 2})->Args({100, 0});
}
void BM_CityWindowAtScale(benchmark::State& state) { windowFrames(state, "freeride1", atScale(state)); }
BENCHMARK(BM_CityWindowAtScale)->Apply(scaleArgs)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_PlaygroundWindowAtScale(benchmark::State& state) { windowFrames(state, "playground", atScale(state)); }
BENCHMARK(BM_PlaygroundWindowAtScale)
    ->Apply(scaleArgs)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The city's frames with the render scale governed by the frame time, as in
// play: counters scale (at the end) and scale_min.
void BM_CityWindowGoverned(benchmark::State& state) { windowFrames(state, "freeride1", {{}, 0, true}); }
BENCHMARK(BM_CityWindowGoverned)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
// The driving playground (open ground, a few props), for scale.
void BM_PlaygroundWindowFrame(benchmark::State& state) { windowFrames(state, "playground"); }
BENCHMARK(BM_PlaygroundWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
