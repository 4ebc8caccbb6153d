// The city scene's plan and start point, for the scene builder and whatever
// needs to find its way round the city (tests, benchmarks, mission zones).
#pragma once

#include "content/city.h"

namespace mivrel {

CityPlan freeride1Plan();
// Where the player's car starts when no return point is stored.
Vec3 freeride1StartPoint();

}  // namespace mivrel
