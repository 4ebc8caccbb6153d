// A place in the city where a taxi ride can be taken: while the player's
// car is inside its trigger volume (and no ride for cash runs) the
// take-taxi button shows and the taxi manager is handed this starter's
// prize. While its taxi is taken (from the pick-up on) it neither offers
// nor withdraws the button; once the ride is delivered it offers no more
// rides, and a ride that ran out of time may be taken again.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace mivrel {

class taximissions;

class taxistarter : public Behaviour {
public:
    GameObject* taketaxibutton = nullptr;
    GameObject* rideforcashbutton = nullptr;
    taximissions* taximissionmain = nullptr;
    int32_t prize = 0;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool taken() const { return taketaxi; }
    void setTaken(bool taken) { taketaxi = taken; }

private:
    bool taketaxi = false;
};

}  // namespace mivrel
