// The player's car input: keeps the state of the on-screen driving controls
// and hands it to the car's drive model every physics step; switches the
// headlights; on a truck, swings the truck's head with the steering and back.
//
// The controls come in press/release pairs: up and down are released by
// nothing2, right and left by nothing1, breakin by breakout.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class CarController;

class CarUserControl : public Behaviour {
public:
    GameObject* rightfrontlight = nullptr;
    GameObject* leftfrontlight = nullptr;
    Transform* truckhead = nullptr;  // the swivelling head of a truck; empty on cars

    void up();
    void down();
    void right();
    void left();
    void breakin();
    void breakout();
    void nothing1();
    void nothing2();
    void frontlights();

    void awake() override;
    void fixedUpdate() override;

    // What the controls hold (tests and the HUD read them).
    CarController* car() const { return m_Car; }
    bool handbrakeHeld() const { return handbreak; }
    float handbrakeSent() const { return count; }
    float steering() const { return h; }
    float pedal() const { return v; }

private:
    void swingTruckHead(float dt);

    CarController* m_Car = nullptr;
    bool handbreak = false;
    float count = 0;  // the handbrake value of the last step: 20000 held, else 0
    float h = 0;      // -1 left, 0 straight, +1 right
    float v = 0;      // +1 accelerate, -1 brake and reverse
};

}  // namespace mivrel
