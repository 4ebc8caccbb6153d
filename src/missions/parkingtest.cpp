/*
 * Hands the zone's touches and button press to the shared zone steps, with its own two buttons,
 * position and scene name.
 */
#include "missions/parkingtest.h"

#include "missions/zone_steps.h"

namespace mivrel {

void parkingtest::onTriggerEnter(Collider& other) { zoneEnter(other, parkingtestbutton, rideforcashbutton); }

void parkingtest::onTriggerExit(Collider& other) { zoneLeave(other, parkingtestbutton, rideforcashbutton); }

void parkingtest::parkingtestclick() { leaveCityThroughZone(transform().position(), "parkingtest"); }

}  // namespace mivrel
