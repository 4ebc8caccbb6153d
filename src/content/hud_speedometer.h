// The speed readout of the driving HUD: whole kilometres per hour of the car
// the controls drive, refreshed every frame.
#pragma once

#include <functional>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class HudSpeedometer : public Behaviour {
public:
    Text* text = nullptr;
    // The drive model's reading, in miles per hour, of the car on the
    // controls; empty or no car: the readout shows 0.
    std::function<float()> speedMph;

    void update() override;

    // "57 km/h": the game shows kilometres per hour as the drive model's
    // miles per hour times 1.6, whole numbers only.
    static std::string format(float mph);
};

}  // namespace mivrel
