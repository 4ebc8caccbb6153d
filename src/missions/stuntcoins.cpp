#include "missions/stuntcoins.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/score.h"

namespace mivrel {

void stuntcoins::start() {
    if (Engine::get().settings().getInt(gameObject().name(), 0) == 1) gameObject().scene().destroy(gameObject());
}

void stuntcoins::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("0")) return;
    if (paid_) return;
    paid_ = true;
    AudioSource* sound = gameObject().getComponent<AudioSource>();
    if (sound) sound->play();
    if (infotext) infotext->text = "good + " + std::to_string(prize) + "$";
    if (infopanel) infopanel->setActive(true);
    Engine::get().settings().setInt(gameObject().name(), 1);
    if (alldata::Instance) addScore(alldata::Instance->allscore, prize);
    removeKeepingSound(sound);
}

void stuntcoins::removeKeepingSound(AudioSource* sound) {
    // Gone at once for the player: no more touches, nothing to see. The
    // object itself stays until its sound has played out, or the chime
    // would be cut off with it.
    for (Collider* c : gameObject().getComponents<Collider>()) c->enabled = false;
    for (Transform* child : gameObject().transform().children()) child->gameObject().setActive(false);
    const float left = sound && sound->clip ? sound->clip->seconds() : 0;
    gameObject().scene().destroy(gameObject(), left);
}

}  // namespace mivrel
