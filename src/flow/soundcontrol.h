// In the scenes that play music: applies the two sound switches of the
// progress record when its scene starts. The background music is the first
// sound source of its own object.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class soundcontrol : public Behaviour {
public:
    void start() override;
};

}  // namespace mivrel
