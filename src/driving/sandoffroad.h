// On a trigger volume over a sand lot: the player's car driving through it
// faster than 40 km/h throws up the sand cloud, which then follows the car
// while it stays on the sand (whatever its speed) until it dies away.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class ParticleSystem;

class sandoffroad : public Behaviour {
public:
    static constexpr float kStartKmh = 40;

    ParticleSystem* sand = nullptr;

    void onTriggerStay(Collider& other) override;
};

}  // namespace mivrel
