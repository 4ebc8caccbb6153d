// In scenes with big trucks: the chase camera's box collider goes off, so
// the camera passes through the trucks instead of catching on them.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class bigtruckandcamera : public Behaviour {
public:
    void start() override;
};

}  // namespace mivrel
