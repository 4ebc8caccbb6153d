// The turning stand the main menu's cars sit on: turns its object about the
// vertical axis at a steady rate, so the car on show turns in front of the
// camera.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class MenuTurntable : public Behaviour {
public:
    float degreesPerSecond = 18;

    void update() override;
};

}  // namespace mivrel
