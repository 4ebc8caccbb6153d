/*
 * Turns a strip's enter and exit events into one wall flag of the bay's sensor, which passes no
 * car while a flag is set.
 */
#include "missions/parkingwall.h"

#include "missions/parkingsensor.h"
#include "platform/physics/collider.h"

namespace mivrel {

void parkingwall::report(Collider& other, bool touching) {
    if (!other.gameObject().compareTag("0") || !parkingspot) return;
    parkingsensor* sensor = parkingspot->getComponent<parkingsensor>();
    if (!sensor) return;
    // Separate flags keep the bay blocked when the car leaves strip 1 but still touches strip 2.
    switch (whatiam) {
        case 1: sensor->wall1 = touching; break;
        case 2: sensor->wall2 = touching; break;
        case 3: sensor->wall3 = touching; break;
        case 4: sensor->wall4 = touching; break;
        default: break;
    }
}

void parkingwall::onTriggerEnter(Collider& other) { report(other, true); }
void parkingwall::onTriggerExit(Collider& other) { report(other, false); }

}  // namespace mivrel
