// The test circuit: a closed track with walls, a waypoint route and a
// navigation mesh, for driving the cars and their computer drivers. Not part
// of the game's flow; the tests and the benchmarks build it, under its own
// name or under a race track's name (the computer driver's recovery works
// on race tracks only).
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace mivrel {

class Scene;

struct TestCircuitOptions {
    bool playerCar = true;  // car 0 on the grid, tag "0", with CarUserControl
    int computerCars = 3;   // "autocar1".. behind it, tags "1"..
};

void buildTestCircuit(Scene& s, const TestCircuitOptions& options);

// The circuit's centre line, in driving order, and its size.
constexpr float kCircuitTrackWidth = 16;  // wall to wall
std::vector<Vec3> testCircuitCentreLine(float spacing = 10);
// Grid slot n (0 the pole), ground point and heading.
Vec3 testCircuitGridSlot(int n);
constexpr float kCircuitGridYaw = 0;

}  // namespace mivrel
