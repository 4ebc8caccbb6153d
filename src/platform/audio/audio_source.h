// Sound sources and clips. Clips are 16-bit mono PCM made in code; the audio
// backend (SDL2_mixer in a window, null when headless) plays them. The null
// backend keeps the same play state, so tests can see what plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"

namespace mivrel {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono
    float seconds() const { return sampleRate ? float(samples.size()) / sampleRate : 0; }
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
    bool playing_ = false;
    friend class AudioSystem;
};

// The one global volume of the game, 0..1 (applied over every source's own).
class AudioListener {
public:
    static void setVolume(float v);
    static float volume();
};

}  // namespace mivrel
