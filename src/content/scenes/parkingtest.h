// The parking test's car park: where the car starts and where each level's
// bay lies, for the scene builder and whatever needs to find the bays
// (tests, benchmarks, the assist view's screenshots).
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace mivrel {

struct ParkingBayPlan {
    Vec3 center;  // on the ground, the middle of the bay
    float yaw;    // the heading a car parked in it faces, degrees
    Vec2 size;    // inside of the bay: width across, length along the heading
};

// Start point (on the ground) and heading of the player's car.
Vec3 parkingtestStartPoint();
float parkingtestStartYaw();
// The bays of the levels, level 0 first, easiest first.
const std::vector<ParkingBayPlan>& parkingtestBays();

}  // namespace mivrel
