/*
 * Routes text lines to a sink, a standard stream or a file. Log and Trace share one LogState, and
 * their methods hold its mutex for the whole call, so settings and output stay consistent between
 * threads. An installed sink takes a line in place of the usual outputs, but error lines bypass
 * sinks.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace mivrel {
namespace {

using Sink = std::function<void(const std::string&)>;

// Diagnostics may come from the sound library's own thread.
struct LogState {
    std::recursive_mutex mutex;  // a sink may log in turn
    Sink lineSink, diagnosticSink, traceSink;
    bool showDiagnostics = false;
    bool traceOn = false;
    std::FILE* file = nullptr;

    ~LogState() {
        if (file) std::fclose(file);
    }
    // The caller must hold the mutex. Flushing after each line hands it to the system, so it
    // survives a later crash of the program.
    void toFile(const std::string& text) {
        if (!file) return;
        std::fprintf(file, "%s\n", text.c_str());
        std::fflush(file);
    }
};

// Built on first use, so logging also works from another file's static initialiser.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::line(const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.lineSink) {
        s.lineSink(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void Log::diagnostic(const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.diagnosticSink) {
        s.diagnosticSink(text);
        return;
    }
    if (s.showDiagnostics) std::fprintf(stderr, "%s\n", text.c_str());
    // Does not depend on showDiagnostics, which governs standard error only.
    s.toFile(text);
}

void Log::error(const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::fprintf(stderr, "%s\n", text.c_str());
    s.toFile(text);
}

void Log::showDiagnostics(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.showDiagnostics = on;
}

bool Log::toFile(const std::filesystem::path& file) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // A failed open leaves the pointer null, so later lines skip the file instead of writing to
    // the closed one.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (file.empty()) return true;
    s.file = std::fopen(file.c_str(), "ae");
    return s.file != nullptr;
}

void Log::setSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.lineSink = std::move(sink);
}

void Log::setDiagnosticSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.diagnosticSink = std::move(sink);
}

void Trace::enable(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.traceOn = on;
}

bool Trace::enabled() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.traceOn;
}

void Trace::line(const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Tested before the sink, so a trace sink receives nothing while tracing is off, unlike the
    // diagnostic sink.
    if (!s.traceOn) return;
    if (s.traceSink) {
        s.traceSink(text);
        return;
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void Trace::setSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.traceSink = std::move(sink);
}

}  // namespace mivrel
