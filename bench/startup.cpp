// The whole game process from exec to the main menu, headless: a first
// start (no save file) and a start that loads a save, next to the cost of
// starting a process that does nothing. With a display, the same in the
// window: from exec to the first main-menu frame on the screen, which takes
// a click (the game's --quit-at-menu ends the run there).
//
//   bench_startup --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "process_run.h"

namespace {

// Frames enough to reach the main menu: start-up, loading, main menu.
constexpr const char* kFrames = "5";

using mivrel::bench::runProcess;

std::filesystem::path tempRoot() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("mivrel-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

void BM_ProcessFloor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(runProcess({"/bin/true"}));
}
BENCHMARK(BM_ProcessFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// No save file: every run starts as on a new device.
void BM_FirstStartToMainMenu(benchmark::State& state) {
    auto root = tempRoot();
    int i = 0;
    for (auto _ : state) {
        std::string dir = (root / std::to_string(i++) / "files").string();
        if (runProcess({MIVREL_BINARY, "--headless", "--frames", kFrames, "--data-dir", dir}) != 0)
            state.SkipWithError("the game failed");
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_FirstStartToMainMenu)->UseRealTime()->Unit(benchmark::kMillisecond);

// A save file in place (written by a two-second run first): the record reads it.
void BM_StartWithSaveToMainMenu(benchmark::State& state) {
    auto root = tempRoot();
    std::string dir = (root / "files").string();
    if (runProcess({MIVREL_BINARY, "--headless", "--seconds", "2", "--data-dir", dir}) != 0 ||
        !std::filesystem::exists(dir + "gamefile.zorv")) {
        state.SkipWithError("no save file was written");
        return;
    }
    for (auto _ : state)
        if (runProcess({MIVREL_BINARY, "--headless", "--frames", kFrames, "--data-dir", dir}) != 0)
            state.SkipWithError("the game failed");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_StartWithSaveToMainMenu)->UseRealTime()->Unit(benchmark::kMillisecond);

// In the window: exec, linking, the display and GL context, the start-up
// scene, the loading screen and the first main-menu frame shown. The data
// directory is kept from run to run, as on a player's machine.
void BM_WindowLaunchToMenu(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return state.SkipWithError("needs a display: run under Xvfb");
    auto root = tempRoot();
    const std::string dir = (root / "files").string();
    for (auto _ : state)
        if (runProcess({MIVREL_BINARY, "--quit-at-menu", "--data-dir", dir}) != 0)
            state.SkipWithError("the game failed");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_WindowLaunchToMenu)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
