// The trucks test's yard: where the car starts, where the trucks stand and
// where the delivery area is, for the scene builder, tests and benchmarks.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace mivrel {

Vec3 truckstestStartPoint();
float truckstestStartYaw();
// The truck places (on the ground) and their rotations, Euler degrees.
const std::vector<Vec3>& truckstestPlaces();
const std::vector<Vec3>& truckstestRotations();
// The middle of the delivery area on the ground, and its size (x, z).
Vec3 truckstestDeliveryPoint();
Vec2 truckstestDeliverySize();

}  // namespace mivrel
