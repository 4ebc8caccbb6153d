/*
 * Hands the zone's touches and button press to the shared zone steps, with "cellectscene" as the
 * scene to open.
 */
#include "missions/racrtracks.h"

#include "missions/zone_steps.h"

namespace mivrel {

void racrtracks::onTriggerEnter(Collider& other) { zoneEnter(other, racetracksbutton, rideforcashbutton); }

void racrtracks::onTriggerExit(Collider& other) { zoneLeave(other, racetracksbutton, rideforcashbutton); }

void racrtracks::racetracksclick() { leaveCityThroughZone(transform().position(), "cellectscene"); }

}  // namespace mivrel
