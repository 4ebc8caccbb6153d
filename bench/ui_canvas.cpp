// Cost per frame of the canvas: the draw list of the real main menu (with
// its options and exit panels open, so every control is laid out), a
// pointer's hit test there, and a screen full of texts.
//
//   bench_ui_canvas --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/game_content.h"
#include "content/ui_kit.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_hit.h"

namespace {

using namespace mivrel;

// Times draw-list building and hit testing on scenes that stand still: each benchmark sets its
// scene up before the loop, and no engine frame runs inside it, so every iteration meets the same
// objects. The two menu benchmarks each build a Menu of their own, whose directory has a fixed
// name and is deleted with it. The member dir must stay declared before engine, which is
// constructed from it.
struct Menu {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "mivrel-bench-ui";
    Engine engine{dir};
    Menu() {
        registerGameScenes(engine.scenes());
        engine.scenes().openNow(kStartupScene);
        for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60);
        // Panels are matched by object name, so a renamed one would be passed over silently and
        // leave a smaller menu to measure.
        for (const char* panel : {"optionspanel", "exitpanel"})
            for (auto& o : engine.scene().objects())
                if (o->name() == panel) o->setActive(true);
    }
    ~Menu() { std::filesystem::remove_all(dir); }
};

void BM_MainMenuDrawList(benchmark::State& state) {
    Menu m;
    size_t quads = 0;
    for (auto _ : state) {
        UiDrawList list = buildUiDrawList(m.engine.scenes(), 1280, 720);
        // Overwritten, not summed: the counter shows the size of the last list.
        quads = list.quads.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["quads"] = double(quads);
}
BENCHMARK(BM_MainMenuDrawList)->Unit(benchmark::kMicrosecond);

void BM_MainMenuHitTest(benchmark::State& state) {
    Menu m;
    for (auto _ : state) benchmark::DoNotOptimize(hitTest(m.engine.scenes(), 1280, 720, 640, 636));
}
BENCHMARK(BM_MainMenuHitTest)->Unit(benchmark::kMicrosecond);

void BM_HundredTexts(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "mivrel-bench-ui-texts";
    {
        // The inner scope destroys the engine before remove_all deletes its directory.
        Engine engine(dir);
        engine.scenes().registerScene("texts", [](Scene& s) {
            GameObject& c = makeCanvas(s, "canvas");
            // Four columns by 25 rows, i / 4 being integer division: i = 99 gives column 3, row
            // 24, at (950, -668).
            for (int i = 0; i < 100; ++i)
                makeText(s, "t" + std::to_string(i), &c.transform(),
                         at(kTopLeft, {20.0f + (i % 4) * 310, -20.0f - (i / 4) * 27}, {300, 26}),
                         "you can not change this car tires", 20);
        });
        engine.scenes().openNow("texts");
        for (auto _ : state) benchmark::DoNotOptimize(buildUiDrawList(engine.scenes(), 1920, 1080));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HundredTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
