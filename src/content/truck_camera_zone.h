// The ground round a big truck parked in the city: while the player's car
// is inside it, a `bigtruckandcamera` is there (made as the car comes in,
// so it switches the chase camera's box collider off before its first
// frame) and the camera passes through the truck instead of being pulled
// in against its trailer; when the car leaves, it goes and the camera's
// collider is switched on again.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class TruckCameraZone : public Behaviour {
public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool carInside() const { return inside_ > 0; }

private:
    int inside_ = 0;  // colliders of the player's car in the volume
    GameObject* passThrough_ = nullptr;
};

}  // namespace mivrel
