// On each of a bay's four boundary strips (a trigger volume along one side
// of the bay): tells the bay's sensor while the player's car touches it.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace mivrel {

class parkingwall : public Behaviour {
public:
    int32_t whatiam = 0;                // which strip: 1..4 drive wall1..wall4 of the sensor; any other none
    GameObject* parkingspot = nullptr;  // the bay whose parkingsensor this strip reports to

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void report(Collider& other, bool touching);
};

}  // namespace mivrel
