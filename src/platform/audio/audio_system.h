// The sound output: SDL2_mixer in a window, or the null backend (headless
// and tests), which keeps the same play state without a device.
//
// Every AudioSource plays on a mixer channel of its own. A source whose
// pitch may change while it plays (a looping source, or one started at a
// pitch other than 1) is resampled on its channel as it plays, so an engine
// sound follows the car's speed without restarting. The null backend counts
// a non-looping clip as playing until its length (divided by the pitch) has
// passed in game time.
#pragma once

namespace mivrel {

class AudioSystem {
public:
    // Opens the audio device when `device` is true and one can be opened;
    // otherwise the null backend serves. Safe to call once per run.
    static void init(bool device);
    // The same, the device being opened on a worker thread so the window's
    // first frames need not wait for it; the null backend serves until the
    // first update() after it is open.
    static void initInBackground();
    // Takes over a device opened in the background: at once if `wait`, else
    // only if it is open already. True when the device became ours now.
    static bool finishOpening(bool wait);
    static void shutdown();
    static bool hasDevice();

    // Starts the sources marked playOnAwake that have appeared, hands changed
    // volumes and pitches of playing sources to the mixer and halts finished
    // sounds. Runs at the end of every frame by itself (from each scene that
    // holds sources); calling it more often is harmless.
    static void update();

private:
    static void takeOverDevice();
};

}  // namespace mivrel
