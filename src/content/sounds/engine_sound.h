// The engine's hum on a car: a looping source whose pitch follows the
// car's speed. It sits on a child object of the car ("engine"), so the
// car's own list of sound sources keeps its order.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class AudioSource;
class CarController;

class EngineSound : public Behaviour {
public:
    CarController* car = nullptr;
    AudioSource* source = nullptr;

    void start() override;
    void lateUpdate() override;
};

// Adds the "engine" child with its looping source to a car that carries a
// CarController (found on the car or above it).
EngineSound& addEngineSound(GameObject& car, float volume = 0.45f);

}  // namespace mivrel
