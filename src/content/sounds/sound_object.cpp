/*
 * Builds the tagged object that holds the shared music, click, crash and siren sources.
 */
#include "content/sounds/sounds.h"
#include "flow/soundcontrol.h"
#include "platform/scene/scene.h"

namespace mivrel {

GameObject& makeSoundObject(Scene& s, bool withMusic) {
    GameObject& g = s.createObject("sound");
    g.setTag("sound");
    // This source is added even without music, so the places of those after it do not depend on
    // withMusic.
    auto& music = g.addComponent<AudioSource>();
    music.loop = true;
    music.volume = 0.55f;
    if (withMusic) music.clip = sounds::music();
    g.addComponent<AudioSource>().clip = sounds::click();
    g.addComponent<AudioSource>().clip = sounds::crash1();
    g.addComponent<AudioSource>().clip = sounds::crash2();
    auto& siren = g.addComponent<AudioSource>();
    siren.clip = sounds::siren();
    siren.loop = true;
    if (withMusic) g.addComponent<soundcontrol>();
    return g;
}

}  // namespace mivrel
