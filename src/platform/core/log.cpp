#include "platform/core/log.h"

#include <cstdio>

namespace mivrel {
namespace {
std::function<void(const std::string&)>& logSink() {
    static std::function<void(const std::string&)> s;
    return s;
}
std::function<void(const std::string&)>& traceSink() {
    static std::function<void(const std::string&)> s;
    return s;
}
bool& traceOn() {
    static bool on = false;
    return on;
}
}  // namespace

void Log::line(const std::string& text) {
    if (logSink()) {
        logSink()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void Log::setSink(std::function<void(const std::string&)> sink) { logSink() = std::move(sink); }

void Trace::enable(bool on) { traceOn() = on; }
bool Trace::enabled() { return traceOn(); }

void Trace::line(const std::string& text) {
    if (!traceOn()) return;
    if (traceSink()) {
        traceSink()(text);
        return;
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Trace::setSink(std::function<void(const std::string&)> sink) { traceSink() = std::move(sink); }

}  // namespace mivrel
