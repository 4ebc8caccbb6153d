/*
 * Looks the tagged sound object up on every call, so no pointer to it is kept across scene
 * changes.
 */
#include "flow/clicksound.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"

namespace mivrel {

AudioSource* soundObjectSource(int index) {
    if (!Engine::exists() || index < 0) return nullptr;
    GameObject* g = Engine::get().findWithTag("sound");
    if (!g) return nullptr;
    std::vector<AudioSource*> all = g->getComponents<AudioSource>();
    // With three sources, index 2 gives the last one and index 3 gives nullptr.
    return size_t(index) < all.size() ? all[size_t(index)] : nullptr;
}

void playClickSound() {
    if (AudioSource* s = soundObjectSource(1)) s->play();
}

}  // namespace mivrel
