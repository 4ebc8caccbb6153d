// On every car of the city the player must not touch, with a trigger volume
// a little larger than the car: when the player's car leaves that volume
// (it touched or all but touched the car) the police are called, and a
// ride for cash under way ends. A car calls at most once in 5 s.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class callpolice : public Behaviour {
public:
    void update() override;
    void onTriggerExit(Collider& other) override;

    bool waiting() const { return policecallwait; }

private:
    bool policecallwait = false;
    float count = 0;
};

}  // namespace mivrel
