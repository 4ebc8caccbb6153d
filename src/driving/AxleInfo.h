// One axle of a SimpleCarController car: its two physics wheels and whether
// it drives and steers. A plain record, set by the scene.
#pragma once

namespace mivrel {

class Wheel;

struct AxleInfo {
    Wheel* leftWheel = nullptr;
    Wheel* rightWheel = nullptr;
    bool motor = false;
    bool steering = false;
};

}  // namespace mivrel
