// A simpler way to drive a car: torque, brake and steering straight onto
// the physics wheels, axle by axle, with the visible wheels moved by the
// script and the car's own sounds (sources on its object, by index: 0 while
// steering, 1 while braking, 2 while the forward pedal is held, 4 on a body
// collision; 3 is not used here).
#pragma once

#include <vector>

#include "driving/AxleInfo.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class AudioSource;
class Wheel;

class SimpleCarController : public Behaviour {
public:
    std::vector<AxleInfo> axleInfos;  // 0 the front axle, 1 the rear
    float maxMotorTorque = 0;
    float maxSteeringAngle = 0;
    Transform* actualfrontleft = nullptr;
    Transform* actualfrontright = nullptr;
    Transform* actualbackleft = nullptr;
    Transform* actualbackright = nullptr;
    GameObject* leftfrontlight = nullptr;
    GameObject* rightfrontlight = nullptr;

    void upbutton();
    void downbutton();
    void rightbutton();
    void leftbutton();
    void breakin();
    void breakout();
    void nothing1();
    void nothing2();
    void frontlight();
    // Puts the wheel's first child at the wheel's pose.
    void ApplyLocalPositionToVisuals(Wheel* collider);

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

    float pedal() const { return upordown; }
    float steering() const { return rightorleft; }
    float steerSoundVolume() const { return soundcount; }

private:
    AudioSource* sound(size_t index) const;
    void steerSound();

    float upordown = 0;
    float rightorleft = 0;
    float soundcount = 0;
};

}  // namespace mivrel
