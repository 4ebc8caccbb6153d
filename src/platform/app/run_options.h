// How one run of the game is driven: by a window or headless, for how long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mivrel {

struct RunOptions {
    bool headless = false;
    // Game-time limits; the run ends at whichever comes first.
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    // Fixed frame time of headless runs (window runs use the real clock
    // unless this is set).
    std::optional<float> frameTime;
    // Written after the last frame is drawn (window runs).
    std::string screenshotPath;
};

}  // namespace mivrel
