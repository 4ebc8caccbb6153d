/*
 * Measures time from this file's static initialisation on a clock that never steps back, and
 * writes milestones through Log::diagnostic when Trace is enabled. Where they appear therefore
 * depends on the diagnostic settings.
 */
#include "platform/core/startup_clock.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/core/log.h"

namespace mivrel::startup {

namespace {
const auto gProgramStart = std::chrono::steady_clock::now();
}

double msSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gProgramStart).count();
}

void mark(std::string_view what) {
    if (!Trace::enabled()) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", msSinceStart());
    Log::diagnostic("startup " + std::string(ms) + " ms " + std::string(what));
}

}  // namespace mivrel::startup
