// The city scene's plan and start point, for the scene builder and whatever
// needs to find its way round the city (tests, benchmarks, mission zones).
#pragma once

#include <filesystem>

#include "content/city.h"

namespace mivrel {

CityPlan freeride1Plan();
// Where the player's car starts when no return point is stored.
Vec3 freeride1StartPoint();
// The city's navigation mesh, baked when the game is built (beside the
// program, or in its share directory once installed).
inline constexpr const char* kFreeride1NavMeshName = "freeride1.navmesh";
std::filesystem::path freeride1NavMeshFile();

}  // namespace mivrel
