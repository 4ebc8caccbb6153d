// A hard crash of the player's car is felt: the chase camera shakes for a
// moment and a game controller rumbles, both by how hard the car hit.
// (The sparks and the crash sounds are the car's world effects.)
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class CrashFeedback : public Behaviour {
public:
    // Speed into what was hit (m/s, along the contact normal) from which a
    // crash is felt, and at which it is felt in full.
    static constexpr float kHardCrash = 7.0f;
    static constexpr float kFullCrash = 20.0f;

    float lastStrength() const { return last_; }
    void onCollisionEnter(const Collision& c) override;

private:
    float last_ = 0;
};

}  // namespace mivrel
