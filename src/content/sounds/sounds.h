// The game's sounds, made in code on first use and shared afterwards.
#pragma once

#include "platform/audio/audio_source.h"

namespace mivrel {

class GameObject;
class Scene;

namespace sounds {

AudioClipPtr click();          // every button
AudioClipPtr crash1();         // a heavy thump
AudioClipPtr crash2();         // a metallic clang
AudioClipPtr siren();          // the police car's wail, loops
AudioClipPtr countdownBeep();  // each second of a start countdown
AudioClipPtr countdownGo();    // the start
AudioClipPtr raceCountdown();  // five seconds: four beeps and the start, as a race counts down
AudioClipPtr engineLoop();     // loops; raise the source's pitch with the car's speed
AudioClipPtr coin();
AudioClipPtr success();
AudioClipPtr music();       // the background tune, loops
AudioClipPtr tyreSqueal();  // loops; a sliding tyre
AudioClipPtr horn();        // loops while the horn is held

// Pitch of the engine loop for a car going at `speed` of its `topSpeed`
// (any unit): idle at 0.7, rising to 2.0 at top speed.
float enginePitch(float speed, float topSpeed);

}  // namespace sounds

// The scene's sound object, tagged "sound", with the shared sources in the
// game's order: 0 the background music (looping), 1 the click, 2 and 3 the
// crash sounds, 4 the police siren (looping). With `withMusic` it also
// carries soundcontrol, which starts the music and sets the global volume
// when the scene starts; without, source 0 has no clip.
GameObject& makeSoundObject(Scene& s, bool withMusic = true);

}  // namespace mivrel
