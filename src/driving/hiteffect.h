// On the player's car: a crash above 50 mph throws sparks at the point of
// impact and plays the hard crash sound (sound 2); a knock above 10 mph
// plays the light one (sound 3); slower touches make no noise. The hard
// crashes are counted (the taxi's no-crash bonus asks for none).
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class hiteffect : public Behaviour {
public:
    static constexpr float kHardMph = 50, kLightMph = 10;

    GameObject* hitefect = nullptr;  // the sparks, a particle effect

    void fixedUpdate() override;  // the drive model's speed before the step
    void onCollisionEnter(const Collision& col) override;

    // Crashes above 50 mph since the car was made.
    int hardHits() const { return hardHits_; }

private:
    int hardHits_ = 0;
    float stepMph_ = 0;
};

}  // namespace mivrel
