// A mission zone of the city: while the player's car is inside its trigger
// volume the zone's start button shows and the ride-for-cash button hides;
// the button's press stores the zone as the return point and opens "parkingtest"
// through the loading screen.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class parkingtest : public Behaviour {
public:
    GameObject* parkingtestbutton = nullptr;
    GameObject* rideforcashbutton = nullptr;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Start button.
    void parkingtestclick();
};

}  // namespace mivrel
