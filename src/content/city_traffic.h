// The city's traffic as content: closed lane routes round groups of blocks
// (right-hand traffic, the routes turning left at their corners), computer
// cars driving them, cars driven by the navigation mesh after a moving
// target, the police car on its patrol route with its chase target and
// marker, and the volumes that help cars out of trouble spots.
//
// Every traffic car carries `callpolice` on a trigger volume a little
// larger than the car: touching one calls the police.
#pragma once

#include <vector>

#include "content/city.h"

namespace mivrel {

class GameObject;
class Scene;
class WaypointCircuit;

// A rectangle of junctions (i0, j0) to (i1, j1) driven round anticlockwise
// seen from above, in the right-hand lane.
struct LaneLoop {
    int i0, j0, i1, j1;
};

// The lane routes of the traffic and the police's patrol, for the plan.
std::vector<LaneLoop> cityTrafficLoops(const CityPlan& plan);
LaneLoop cityPolicePatrol(const CityPlan& plan);
// Waypoints of a loop: corners of the lane and points every `step` metres
// along its legs, in driving order.
std::vector<Vec3> laneLoopPoints(const CityPlan& plan, const LaneLoop& loop, float step = 30);

struct CityTraffic {
    std::vector<GameObject*> routeCars;  // drive a lane route
    std::vector<GameObject*> navCars;    // drive by the navigation mesh after a moving target
    GameObject* police = nullptr;        // tag "police1"
    GameObject* policeTarget = nullptr;  // tag "policewaypoint", two levels below the police car
    GameObject* policeMarker = nullptr;  // the chase marker (mysprite)
    Vec3 patrolStart;                    // where the chase target waits between chases
    std::vector<GameObject*> nostuckVolumes;
};

// The traffic and the police of the city.
CityTraffic makeCityTraffic(Scene& s, const CityPlan& plan);

// Trigger volumes over the city's sand lots, each with the sand cloud.
void makeSandVolumes(Scene& s, const CityPlan& plan, const CityBuilt& built);

}  // namespace mivrel
