// The game's log: the lines a player never sees, kept for the developer.
//
// Three kinds of line:
// - Log::line: the platform's log proper, the one line the game itself
//   writes there (the path of a shared screenshot). Standard error on
//   desktop; on Android it would be logcat.
// - Log::diagnostic: notes for whoever looks into a problem (no font found,
//   no sound device, the sound library's complaints). Quiet unless the run
//   asks: shown on standard error with --trace, appended to a file with
//   --log FILE.
// - Log::error: a real error (a wrong command line, a screenshot that could
//   not be written, a programming fault about to stop the program). Always
//   on standard error, and in the log file too when there is one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace mivrel {

class Log {
public:
    static void line(const std::string& text);
    static void diagnostic(const std::string& text);
    static void error(const std::string& text);

    // Diagnostics on standard error (--trace).
    static void showDiagnostics(bool on);
    // Diagnostics and errors appended to `file` as well (--log FILE); false
    // if it cannot be opened for writing. An empty path closes the file.
    static bool toFile(const std::filesystem::path& file);

    // Tests capture the lines by installing sinks; nullptr restores the
    // usual places. The diagnostic sink sees every diagnostic, asked for or not.
    static void setSink(std::function<void(const std::string&)> sink);
    static void setDiagnosticSink(std::function<void(const std::string&)> sink);
};

// Trace lines of --trace runs (scene loads and saves) on standard output.
// Silent unless enabled.
class Trace {
public:
    static void enable(bool on);
    static bool enabled();
    static void line(const std::string& text);
    static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace mivrel
