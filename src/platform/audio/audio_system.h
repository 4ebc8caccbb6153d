// The sound output: SDL2_mixer in a window, or the null backend (headless
// and tests), which keeps the same play state without a device.
#pragma once

namespace mivrel {

class AudioSystem {
public:
    // Opens the audio device when `device` is true and one can be opened;
    // otherwise the null backend serves. Safe to call once per run.
    static void init(bool device);
    static void shutdown();
    static bool hasDevice();
};

}  // namespace mivrel
