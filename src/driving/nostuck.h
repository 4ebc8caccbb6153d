// On a trigger volume where computer cars get stuck (tight corners, kerbs):
// every 3 s of stay, counted over all the cars in it together, the car
// whose stay passes the mark gets a push to its right. The player's car is
// never pushed.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class nostuck : public Behaviour {
public:
    static constexpr float kPushAfter = 3;

    void onTriggerStay(Collider& other) override;

    float counted() const { return count; }
    int pushes() const { return pushes_; }

private:
    float count = 0;
    int pushes_ = 0;
};

}  // namespace mivrel
