// The 2D passes onto the window, measured apart from the 3D view: the city
// "freeride1" in a 1280x720 window with every mesh, the sky and the
// particles switched off, so each camera only clears its target. What is
// left of a frame is the game's logic, the 3D view's copy onto the window,
// the canvas (the HUD with its texts, buttons and the minimap's frame) and
// the swap. The differences between the modes are the passes' costs:
//
//   BM_ComposeCity/0   "high" (the view at full size, copied texel for texel), no canvas
//   BM_ComposeCity/1   "medium" (the view at 0.6 scale, stretched), no canvas
//   BM_ComposeCity/2   "medium" with the canvas: what the player's frame composes
//   BM_ComposeCity/3   no camera and no canvas: the logic and the swap alone
//
//   stretch = /1 - /3, 1:1 copy = /0 - /3, canvas = /2 - /1, swap + logic = /3
//   (each also holds the clear of the 3D view's target, a fill of its pixels)
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_compose
#include <benchmark/benchmark.h>

#include <string>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/graphics_preset.h"
#include "platform/render/render_registry.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_registry.h"
#include "window_loop.h"

namespace {

using namespace mivrel;

enum Mode { kHighNoCanvas = 0, kMediumNoCanvas = 1, kMediumCanvas = 2, kNothing = 3 };

// Everything of the 3D world out of sight: the cameras clear and nothing else.
void hideWorld(Engine& engine) {
    RenderRegistry& reg = engine.renderRegistry();
    for (MeshRenderer* r : reg.renderers()) r->enabled = false;
    for (Environment* e : reg.environments()) e->sky = nullptr;
    for (const auto& o : engine.scene().objects())
        if (o->getComponent<ParticleSystem>()) o->setActive(false);
}

void hideCanvas() {
    for (UiRect* r : liveUiRects()) {
        Transform* up = r->gameObject().transform().parent();
        if (!up || !up->gameObject().getComponent<UiRect>()) r->gameObject().setActive(false);
    }
}

void BM_ComposeCity(benchmark::State& state) {
    const Mode mode = static_cast<Mode>(state.range(0));
    auto window = bench::openBenchWindow(state, "mivrel compose bench");
    if (!window) return;
    bench::ScratchDir root("compose");
    Engine engine(root.path() / "files");
    registerGameScenes(engine.scenes());
    engine.settings().setInt(kGraphicsPresetKey, mode == kHighNoCanvas ? 2 : 1);
    engine.scenes().openNow(kStartupScene);
    for (int i = 0; i < 20 && engine.scenes().activeSceneName() != "mainmenu"; ++i) engine.frame(1.0f / 60);
    engine.scenes().openNow("freeride1");
    for (int i = 0; i < 30; ++i) window->frame(engine, 1.0f / 60);  // uploads, the camera settles
    hideWorld(engine);
    if (mode != kMediumCanvas) hideCanvas();
    if (mode == kNothing)
        for (Camera* c : engine.renderRegistry().cameras()) c->enabled = false;
    for (int i = 0; i < 10; ++i) window->frame(engine, 1.0f / 60);
    bench::timeFrames(state, [&] { window->frame(engine, 1.0f / 60); });
    const GlRenderer::Stats& st = window->renderer().stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["ui_quads"] = st.uiQuads;
    state.counters["view_w"] = st.viewWidth;
    engine.scenes().unloadAll();
}
BENCHMARK(BM_ComposeCity)->DenseRange(0, 3)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
