// On the police car: while its route follower is off (a chase) it shows
// the chase marker, sounds the siren and watches the distance to the
// player's car: more than 150 m for over 60 s is an escape; closer than
// 10 m with the police car slower than 30 mph for over 15 s is an arrest.
// On patrol the siren is silent and the marker hidden. In a chase the car
// is driven by its navigation agent, round the blocks to its chase target.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class policecar : public Behaviour {
public:
    static constexpr float kEscapeDistance = 150, kEscapeSeconds = 60;
    static constexpr float kArrestDistance = 10, kArrestSpeedMph = 30, kArrestSeconds = 15;

    GameObject* mysprite = nullptr;

    void fixedUpdate() override;
    void update() override;

    bool escaping() const { return policescapeing; }
    bool arresting() const { return policearresting; }

private:
    bool policescapeing = false;
    bool policearresting = false;
    float count1 = 0;
    float count2 = 0;
};

}  // namespace mivrel
