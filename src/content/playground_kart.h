// The playground's second vehicle: a go-kart driven by the simple wheel
// controller (torque and steering straight onto its wheels) with its own
// sounds by index. The player switches between the car and the kart with a
// key (K) and a HUD button; the camera and the controls go with the switch.
#pragma once

#include <functional>

#include "content/cars.h"
#include "content/driving_hud.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class SimpleCarController;
class SmoothLookAtMain;

struct Kart {
    Car car;
    SimpleCarController* controller = nullptr;
};

Kart makePlaygroundKart(Scene& s, Vec3 at, float yaw);

// Which vehicle the controls and the camera are on.
class VehicleSwitch : public Behaviour {
public:
    SmoothLookAtMain* camera = nullptr;
    Transform* car = nullptr;
    SimpleCarController* kart = nullptr;

    bool onKart() const { return onKart_; }
    void toggle();

    // The HUD's driving operations, going to whichever is driven.
    DrivingControls controls();

private:
    void letGo();
    bool onKart_ = false;
};

}  // namespace mivrel
