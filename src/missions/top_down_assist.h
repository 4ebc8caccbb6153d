// The assist view of the parking and trucks tests: the camera looks straight
// down on the car it follows, with the car's outline and its wheels (turned
// as they steer) drawn over it, so the bay's lines or the delivery area show
// round the car. Pressing again gives the chase view back.
//
// The chase camera keeps running underneath: it goes on following and
// relaying the driving controls; this script only takes the camera's pose
// after it, every frame while on, and the chase view sweeps back when off.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class SmoothLookAtMain;

class TopDownAssist : public Behaviour {
public:
    SmoothLookAtMain* chase = nullptr;  // the camera's follow script: whose target is shown
    // Children "frame0".."frame3" (unit boxes) and "wheel0".."wheel3", each
    // turned as its wheel steers, with a unit box "shape" under it.
    GameObject* outline = nullptr;
    float height = 17;        // metres above the car
    float lineWidth = 0.12f;  // of the outline, metres

    void toggle();
    bool on() const { return on_; }

    void lateUpdate() override;

private:
    void placeOutline(Transform& car);

    bool on_ = false;
};

}  // namespace mivrel
