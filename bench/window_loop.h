// What the frame benchmarks share: a data directory of their own, a window
// to draw in, and the loop that times one frame per iteration and reports
// the median and the 99th percentile.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/window_app.h"

namespace mivrel::bench {

// A fresh directory under the system's temporary folder, removed with all
// it holds when this goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("mivrel-bench-" + tag + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The median and the 99th percentile of `samples` as the counters
// median_<unit> and p99_<unit>.
inline void reportPercentiles(benchmark::State& state, std::vector<double> samples, const std::string& unit) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_" + unit] = samples[samples.size() / 2];
    state.counters["p99_" + unit] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// How a frame loop counts.
struct FrameTiming {
    // The iteration's time is the frame's own (the benchmark registered with
    // UseManualTime); otherwise the library times the iteration itself.
    bool manualTime = true;
    // Counters in milliseconds ("ms") or microseconds ("us").
    const char* unit = "ms";
};

// Runs `frame` once per iteration of `state`, each timed on the wall clock,
// and reports the median and the 99th percentile.
template <class Frame>
void timeFrames(benchmark::State& state, Frame&& frame, FrameTiming timing = {}) {
    using Clock = std::chrono::steady_clock;
    const double scale = std::string(timing.unit) == "us" ? 1e6 : 1e3;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (timing.manualTime) state.SetIterationTime(seconds);
        samples.push_back(seconds * scale);
    }
    reportPercentiles(state, std::move(samples), timing.unit);
}

// A window of the game's size to draw in, or nothing: the benchmark is then
// skipped with the reason (no display, no GL context).
inline std::unique_ptr<WindowApp> openBenchWindow(benchmark::State& state, const char* title, int width = 1280,
                                                  int height = 720) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) {
        state.SkipWithError("needs a display: run under xvfb-run");
        return nullptr;
    }
    std::string why;
    auto window = WindowApp::open(title, width, height, &why);
    if (!window) state.SkipWithError(("no window: " + why).c_str());
    return window;
}

}  // namespace mivrel::bench
