// What the cars' sounds and tyre marks cost a frame: nine cars racing round
// the test circuit (eight computer drivers and the player's car under the
// chase camera), each frame's logic and its drawing offscreen at 1280x720.
//
//   BM_CarFeedbackFrame/1   engine sounds on the nine cars through the real
//                           mixer (SDL's dummy audio driver) and the tyre
//                           marks at their full budget, on the road in view
//   BM_CarFeedbackFrame/2   the engine sounds alone, no tyre marks
//   BM_CarFeedbackFrame/0   the same race with the game sound off (the car
//                           sounds stand idle) and no tyre marks
//
// Each reports the median and 99th percentile of its frames:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 build/bench/bench_car_feedback
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "content/scenes/testcircuit.h"
#include "content/sounds/car_sounds.h"
#include "content/tyre_marks.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/scene/engine.h"
#include "window_loop.h"

namespace {

using namespace mivrel;

void BM_CarFeedbackFrame(benchmark::State& state) {
    const bool sound = state.range(0) != 0, marks = state.range(0) == 1;
    std::string why;
    auto ctx = OffscreenContext::create(1280, 720, &why);
    if (!ctx) {
        state.SkipWithError(why.c_str());
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem::init(true);
    {
        bench::ScratchDir root("feedback");
        auto renderer = GlRenderer::create(ctx->gles(), &why);
        Engine engine(root.path() / "files");
        engine.scenes().registerScene("track1", [](Scene& s) { buildTestCircuit(s, {true, 8}); });
        engine.scenes().openNow("track1");
        Scene& s = engine.scene();
        AudioListener::setVolume(sound ? 1.0f : 0.0f);
        if (!marks)
            for (CarTyres* t : s.findObjectsOfType<CarTyres>()) t->setEnabled(false);
        if (marks) {
            // The budget full of marks, in curves over the grid in view.
            SkidMarks& m = s.module<SkidMarks>();
            const Vec3 grid = testCircuitGridSlot(0);
            for (int i = 0; i < SkidMarks::kMaxSegments; ++i) {
                const float t = i * 0.02f, r = 4 + (i % 7);
                const Vec3 a = grid + Vec3{r * std::sin(t), 0, 10 + r * std::cos(t)};
                const Vec3 b = grid + Vec3{r * std::sin(t + 0.02f), 0, 10 + r * std::cos(t + 0.02f)};
                m.add(a, b, Vec3::up(), 0.8f);
            }
        }
        for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60);  // the cars are off the grid and heard
        renderer->drawFrame(engine.scenes(), 1280, 720);       // uploads
        bench::timeFrames(state, [&] {
            engine.frame(1.0f / 60);
            renderer->drawFrame(engine.scenes(), 1280, 720);
            renderer->readPixels(1, 1);  // waits for the frame to be finished
        });
        if (CarSounds* cs = s.findModule<CarSounds>()) {
            int voices = 0;
            for (const auto& v : cs->voices()) voices += v.engine->isPlaying();
            state.counters["cars"] = double(cs->cars().size());
            state.counters["engine_voices"] = voices;
        }
        if (SkidMarks* m = s.findModule<SkidMarks>()) state.counters["mark_segments"] = m->segmentCount();
        state.counters["triangles"] = renderer->stats().triangles;
        engine.scenes().unloadAll();
    }
    AudioSystem::shutdown();
    AudioListener::setVolume(1);
}
BENCHMARK(BM_CarFeedbackFrame)->Arg(1)->Arg(2)->Arg(0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
