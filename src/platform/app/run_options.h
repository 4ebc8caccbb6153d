// How one run of the game is driven: by a window or headless, for how long.
#pragma once

#include <cmath>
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
    // When set, the run ends as soon as a frame of the scene of this name
    // has been shown (in a window: drawn and on the screen; headless: run).
    std::string quitWhenShown;
};

// Frame time of headless runs that do not set one.
constexpr float kDefaultHeadlessFrameTime = 1.0f / 60.0f;

// The longest run the game counts: 2^53 frames, the last frame number a
// double still holds exactly (some 4.7 million years at 60 frames a second).
constexpr uint64_t kMaxRunFrames = uint64_t(1) << 53;

// The number of frames of `frameTime` that make `seconds` of game time, to
// the nearest whole frame (0.999 s of 1/60 s frames is 60 frames, not 59).
// Runs longer than kMaxRunFrames, or with a frame time that is not
// positive, give nullopt.
inline std::optional<uint64_t> framesInSeconds(double seconds, double frameTime) {
    if (!(frameTime > 0) || !(seconds >= 0)) return std::nullopt;
    const double n = std::round(seconds / frameTime);
    if (!(n <= double(kMaxRunFrames))) return std::nullopt;
    return static_cast<uint64_t>(n);
}

}  // namespace mivrel
