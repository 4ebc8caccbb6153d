// The game's log: the lines a player never sees, kept for the developer.
// On desktop they go to standard error; on Android they would go to logcat.
#pragma once

#include <functional>
#include <string>

namespace mivrel {

class Log {
public:
    static void line(const std::string& text);
    // Tests capture the log by installing a sink; nullptr restores stderr.
    static void setSink(std::function<void(const std::string&)> sink);
};

// Trace lines of --trace runs (scene loads and saves). Silent unless enabled.
class Trace {
public:
    static void enable(bool on);
    static bool enabled();
    static void line(const std::string& text);
    static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace mivrel
