// The stunt zone of the city: it has no button; the player's car entering
// its trigger volume opens "stunttest" through the loading screen at once.
// The car comes back 5 m along +x and 30 m along -z from the zone, a spot
// the zone's trigger volume must leave out, or the car would start the test
// again on its return.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class stunttest : public Behaviour {
public:
    static constexpr Vec3 kReturnOffset{5, 0, -30};

    void onTriggerEnter(Collider& other) override;

    // Starts the stunt test (called by the enter step).
    void parkingtestclick();
};

}  // namespace mivrel
