// The stunt course's own events for the sand smoke: once the set-up has
// brought in the player's car, this hands that car and its smoke to the
// course's manager, and it calls the manager's burst of smoke when the car
// lands after a jump (all four wheels off the ground for a while, then a
// wheel touching down again).
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class gamemanager;
class stunttestmanager;

class LandingWatch : public Behaviour {
public:
    gamemanager* setup = nullptr;
    stunttestmanager* course = nullptr;
    GameObject* smoke = nullptr;   // the sand smoke's object, carried behind the car
    float minimumAirTime = 0.35f;  // seconds off the ground that make a jump

    void start() override;
    void fixedUpdate() override;

    int landings() const { return landings_; }

private:
    GameObject* car_ = nullptr;
    float airTime_ = 0;
    int landings_ = 0;
};

}  // namespace mivrel
