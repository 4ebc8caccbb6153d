/*
 * Plays or stops the music on its own object and sets the listener's volume to 1 or 0; without a
 * progress record both stay as they are.
 */
#include "flow/soundcontrol.h"

#include "platform/audio/audio_source.h"
#include "progress/alldata.h"

namespace mivrel {

void soundcontrol::start() {
    alldata* data = alldata::Instance;
    if (!data) return;
    if (AudioSource* music = gameObject().getComponent<AudioSource>()) {
        if (data->backsound) music->play();
        else music->stop();
    }
    AudioListener::setVolume(data->gamesound ? 1.0f : 0.0f);
}

}  // namespace mivrel
