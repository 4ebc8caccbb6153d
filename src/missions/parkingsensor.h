// On the bay of a parking level: its trigger volume is the inside of the
// bay, its solid parts (neighbouring cars, posts, walls) count as hits.
// The player's car parks when it stands inside the bay, on none of the
// four boundary strips, at below 1 mph.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class parkingsensor : public Behaviour {
public:
    bool wall1 = false;  // the player's car touches boundary strip 1 (set by its parkingwall)
    bool wall2 = false;
    bool wall3 = false;
    bool wall4 = false;

    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

    bool carInBay() const { return checkpark; }

private:
    bool checkpark = false;  // the player's car is inside and the level was not passed since it came in
};

}  // namespace mivrel
