/*
 * Opens the stunt test on the player's touch, with the return point shifted by kReturnOffset.
 */
#include "missions/stunttest.h"

#include "missions/zone_steps.h"

namespace mivrel {

void stunttest::onTriggerEnter(Collider& other) {
    if (isPlayerCar(other)) parkingtestclick();
}

void stunttest::parkingtestclick() { leaveCityThroughZone(transform().position() + kReturnOffset, "stunttest"); }

}  // namespace mivrel
