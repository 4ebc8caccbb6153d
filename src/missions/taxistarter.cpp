/*
 * Swaps the ride-for-cash button for the take-taxi button while the player's car is in the zone,
 * and leaves the manager the prize and the starter that a button press will need.
 */
#include "missions/taxistarter.h"

#include "missions/taximissions.h"
#include "missions/zone_steps.h"

namespace mivrel {

void taxistarter::onTriggerEnter(Collider& other) {
    if (!isPlayerCar(other)) return;
    const bool buttonShows = taketaxibutton && taketaxibutton->activeInHierarchy();
    const bool rideButtonShows = rideforcashbutton && rideforcashbutton->activeInHierarchy();
    // A missing ride-for-cash button counts as hidden and ends the offer here, so the pointer can
    // be used unchecked below.
    if (buttonShows || taketaxi || !rideButtonShows) return;
    if (taketaxibutton) taketaxibutton->setActive(true);
    rideforcashbutton->setActive(false);
    if (taximissionmain) {
        taximissionmain->prize = prize;
        taximissionmain->offering = this;
    }
}

void taxistarter::onTriggerExit(Collider& other) {
    if (!isPlayerCar(other) || taketaxi) return;
    if (taketaxibutton) taketaxibutton->setActive(false);
    if (rideforcashbutton) rideforcashbutton->setActive(true);
}

}  // namespace mivrel
