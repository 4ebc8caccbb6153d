// The sound conventions every screen uses.
//
// The sound object is the scene object tagged "sound"; its sound sources are
// addressed by their place in its list: 1 the click of every button, 2 and 3
// the crash sounds, 4 the police siren.
#pragma once

namespace mivrel {

class AudioSource;

// The first step of nearly every button operation: plays the sound object's
// source at index 1 from the start. Nothing happens without a sound object
// or without that source.
void playClickSound();

// The sound object's source at `index`, or nullptr.
AudioSource* soundObjectSource(int index);

}  // namespace mivrel
