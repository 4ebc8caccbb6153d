// The brake and reversing lamps of a car, lit by what its drive model does:
// the brake lamps while the foot brake slows it, the reversing lamps while
// it drives backwards. Every car made with a model that has them gets one.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class CarController;

class CarLamps : public Behaviour {
public:
    CarController* car = nullptr;
    GameObject* brakeLights = nullptr;
    GameObject* reverseLights = nullptr;

    void lateUpdate() override;
};

}  // namespace mivrel
