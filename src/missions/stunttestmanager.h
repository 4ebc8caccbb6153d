// The stunt course on sand, on its end point (a trigger volume). Start
// switches the chase camera on, and with it the driving controls; reaching
// the end point pays the course's prize once per run. It also runs the sand
// smoke of the car: playing while the car does 10 mph or more, with
// one-second bursts for the scene's own events (landings after a jump).
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace mivrel {

class ParticleSystem;
class Text;

class stunttestmanager : public Behaviour {
public:
    int32_t prize = 0;  // paid for reaching the end point
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
    GameObject* gooutbutton = nullptr;   // the leave button; hidden at the end point
    GameObject* donebutton = nullptr;    // shown at the end point
    GameObject* reloadbutton = nullptr;  // the restart button; shown when the run starts
    GameObject* startbutton = nullptr;   // hidden when the run starts
    ParticleSystem* sandsmoe = nullptr;  // the sand smoke of the car
    GameObject* maincar = nullptr;       // the player's car, whose speed drives the smoke

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    // Buttons.
    void starttest();
    void goout();
    void reload();
    // A one-second burst of the smoke; normalsandsmoke (called by name,
    // delayed) ends it.
    void sandsmoke();
    void normalsandsmoke();

    bool finished() const { return gameover; }

private:
    bool gameover = false;  // the end point was reached in this run
};

}  // namespace mivrel
