// Puts the visible wheels of a car where its physics wheels are, every
// frame: suspension, steering and spin.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Wheel;

class WheelVisuals : public Behaviour {
public:
    // Links a visible wheel to a physics wheel, keeping the turn the visual
    // has now relative to the wheel's pose (models are built at rest).
    void link(Wheel& wheel, Transform& visual);
    void lateUpdate() override;
    // Now, without waiting for the frame's end.
    void apply();

private:
    struct Pair {
        Wheel* wheel;
        Transform* visual;
        Quat offset;
    };
    std::vector<Pair> pairs_;
};

}  // namespace mivrel
