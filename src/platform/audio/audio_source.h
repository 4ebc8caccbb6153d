// Sound sources and clips. Clips are 16-bit mono PCM made in code; the audio
// backend (SDL2_mixer in a window, null when headless) plays them. The null
// backend keeps the same play state, so tests can see what plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"

namespace mivrel {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono; empty in a clip made later (below)

    // A long clip (the music) can be made when it is first played on a
    // device rather than when the game starts: its length is given up front
    // in `frames` and `make` returns its samples. The null backend, which
    // only needs the length, never makes it.
    size_t frames = 0;
    std::function<std::vector<int16_t>()> make;

    size_t length() const { return make ? frames : samples.size(); }
    float seconds() const { return sampleRate ? float(length()) / sampleRate : 0; }
    // The samples, made first if need be (from any thread, once).
    const std::vector<int16_t>& pcm() const;
    // True when pcm() returns at once.
    bool ready() const;
    // Starts making the samples on a worker thread, if they are not made.
    void prepareInBackground() const;

private:
    mutable std::once_flag made_;
    mutable std::vector<int16_t> madeSamples_;
    mutable std::atomic<bool> ready_{false};
    mutable std::mutex jobLock_;
    mutable std::future<void> job_;  // waited for when the clip goes
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;  // -1 all left, 0 both sides, +1 all right
    bool playOnAwake = false;

    void play();  // from the start
    void stop();
    bool isPlaying() const;
    // Plays a clip once over whatever this source plays.
    void playOneShot(AudioClipPtr c, float volumeScale = 1.0f);

    void onAttached() override;
    void onActiveChanged(bool active) override;
    void onDetached() override;

    // Backend bookkeeping.
    int channel = -1;
    double startedAt = -1;  // game time of the last play(); -1 never
    int playCount = 0;      // how many times play() was called
    int oneShotCount = 0;   // how many times playOneShot() was called
    AudioClipPtr lastOneShot;

private:
    void startChannel();
    bool playing_ = false;
    bool waitingForPcm_ = false;  // on the device, its clip still being made
    friend class AudioSystem;
};

// The one global volume of the game, 0..1 (applied over every source's own).
class AudioListener {
public:
    static void setVolume(float v);
    static float volume();
};

}  // namespace mivrel
