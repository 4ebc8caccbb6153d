// Where big trucks stand: before its first frame it switches off the chase
// camera's box collider, so the camera passes through a truck's trailer
// instead of being pushed about by it.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class bigtruckandcamera : public Behaviour {
public:
    void start() override;
};

}  // namespace mivrel
