/*
 * Passes the zone's trigger events to the shared steps and, on a click, leaves with its own
 * position as the return point.
 */
#include "missions/truckstest.h"

#include "missions/zone_steps.h"

namespace mivrel {

void truckstest::onTriggerEnter(Collider& other) { zoneEnter(other, truckstestbutton, rideforcashbutton); }

void truckstest::onTriggerExit(Collider& other) { zoneLeave(other, truckstestbutton, rideforcashbutton); }

void truckstest::truckstestclick() { leaveCityThroughZone(transform().position(), "truckstest"); }

}  // namespace mivrel
