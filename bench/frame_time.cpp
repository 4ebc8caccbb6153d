// Frame time of the game in its window at 1280x720: events, input, the
// game's logic, drawing and the swap, one frame of 1/60 s game time each,
// with the car driving circles under the chase camera.
//
//   BM_PlaygroundFrame   the driving playground
//   BM_CityFrame         the city "freeride1" with the active car
//   BM_StaticGridDraw    drawing only (offscreen, no X server): a grid of
//                        2500 buildings with roads and trees, batched as
//                        static (first arg 1) or drawn one by one (0), at a
//                        render scale in percent (second arg)
//
// Each reports the median and 99th percentile of its frames. Under Mesa's
// software rasteriser on two cores:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench_frame_time
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/models/world_models.h"
#include "content/scenes/scenes.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/app/window_app.h"
#include "platform/audio/audio_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/graphics_preset.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "window_loop.h"

namespace {

using namespace mivrel;
using Clock = std::chrono::steady_clock;

// The game in a window, on a scene; the car on the controls drives circles.
// The graphics preset is the benchmark's argument (0 low, 1 medium, 2 high);
// without one, the game's own default for this renderer.
void windowedFrames(benchmark::State& state, const std::string& scene) {
    auto app = bench::openBenchWindow(state, "Mivrel frame time");
    if (!app) return;
    bench::ScratchDir root("frame");
    Engine engine(root.path() / "files");
    registerGameScenes(engine.scenes());
    if (state.range(0) >= 0) engine.settings().setInt(kGraphicsPresetKey, static_cast<int32_t>(state.range(0)));
    engine.scenes().openNow(kStartupScene);
    for (int i = 0; i < 10 && engine.scenes().activeSceneName() != "mainmenu"; ++i) app->frame(engine, 1.0f / 60);
    engine.scenes().openNow(scene);
    // Warm up: the first draw uploads meshes and textures and builds the
    // static batches; the camera finds its car after 0.1 s.
    bench::runWindowFrames(*app, engine, 60);
    if (auto* chase = engine.findObjectOfType<SmoothLookAtMain>()) {
        chase->up();
        chase->right();
    }
    bench::PauseWatch watch(engine);
    bench::timeFrames(state, [&] {
        app->frame(engine, 1.0f / 60);
        watch.resumeIfPaused();
    });
    const auto& st = app->renderer().stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["batches"] = st.batchesDrawn;
    state.counters["view_w"] = st.viewWidth;
    state.counters["triangles"] = st.triangles;
    engine.scenes().unloadAll();
}

void BM_PlaygroundFrame(benchmark::State& state) { windowedFrames(state, "playground"); }
BENCHMARK(BM_PlaygroundFrame)->Arg(-1)->Arg(2)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CityFrame(benchmark::State& state) { windowedFrames(state, "freeride1"); }
BENCHMARK(BM_CityFrame)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A city grid drawn offscreen, the camera flying along a street.
void BM_StaticGridDraw(benchmark::State& state) {
    std::string why;
    auto ctx = OffscreenContext::create(1280, 720, &why);
    if (!ctx) {
        state.SkipWithError(why.c_str());
        return;
    }
    bench::ScratchDir root("frame");
    {
        auto renderer = GlRenderer::create(ctx->gles(), &why);
        renderer->setRenderScale(static_cast<float>(state.range(1)) / 100);
        Engine engine(root.path() / "files");
        Scene& s = engine.scenes().activeScene();
        makeSkyAndSun(s);
        makeGround(s, {0, 0, 0}, {2200, 2200});
        const bool batched = state.range(0) != 0;
        int objects = 0;
        for (int x = 0; x < 50; ++x)
            for (int z = 0; z < 50; ++z) {
                const Vec3 c{(x - 25) * 40.f, 0, (z - 25) * 40.f};
                GameObject& b = makeBuilding(s, c, {18, 9.f + ((x * 7 + z * 3) % 5) * 6, 18}, (x + z) % 6);
                GameObject& t = makeTree(s, c + Vec3{13, 0, 13}, 7);
                GameObject& r = makeRoad(s, c + Vec3{-20, 0, -20}, c + Vec3{20, 0, -20}, 10);
                for (GameObject* g : {&b, &t, &r}) g->getComponent<MeshRenderer>()->isStatic = batched;
                objects += 3;
            }
        GameObject& cam = s.createObject("camera");
        cam.addComponent<Camera>().farClip = 800;
        renderer->drawFrame(engine.scenes(), 1280, 720);  // uploads and batches
        std::vector<double> ms;
        float z = -400;
        for (auto _ : state) {
            cam.transform().setPosition({-20, 6, z});
            cam.transform().setEulerAngles({8, 10, 0});
            z += 1.5f;
            const auto t0 = Clock::now();
            renderer->drawFrame(engine.scenes(), 1280, 720);
            renderer->readPixels(1, 1);  // waits for the frame to be finished
            const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(sec);
            ms.push_back(sec * 1000);
        }
        bench::reportPercentiles(state, std::move(ms), "ms");
        state.counters["objects"] = objects;
        state.counters["draw_calls"] = renderer->stats().drawCalls;
        state.counters["triangles"] = renderer->stats().triangles;
        engine.scenes().unloadAll();
    }
}
BENCHMARK(BM_StaticGridDraw)
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({1, 50})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
