/*
 * Keeps one looping engine source in tune with its car: addEngineSound builds and wires it, start
 * sets it playing, and lateUpdate refreshes the pitch.
 */
#include "content/sounds/engine_sound.h"

#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

void EngineSound::start() {
    // A car or source already set is kept; without a source nothing plays.
    if (!car) car = gameObject().getComponentInParent<CarController>();
    if (source && !source->isPlaying()) source->play();
}

void EngineSound::lateUpdate() {
    if (!source || !car) return;
    source->pitch = sounds::enginePitch(car->currentSpeed(), car->maxSpeed());
}

EngineSound& addEngineSound(GameObject& car, float volume) {
    GameObject& g = car.scene().createObject("engine", &car.transform());
    auto& src = g.addComponent<AudioSource>();
    src.clip = sounds::engineLoop();
    src.loop = true;
    src.volume = volume;
    // Speed 0 gives the idle pitch of 0.7 until the first update.
    src.pitch = sounds::enginePitch(0, 1);
    auto& e = g.addComponent<EngineSound>();
    e.source = &src;
    e.car = car.getComponentInParent<CarController>();
    return e;
}

}  // namespace mivrel
