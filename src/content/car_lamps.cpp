/*
 * Works out both lamp states after reversing is known, since reversing rules out the brake lamps,
 * and calls setActive only on a change.
 */
#include "content/car_lamps.h"

#include "platform/vehicle/car_controller.h"

namespace mivrel {

void CarLamps::lateUpdate() {
    if (!car) return;
    const bool reversing = car->reversing();
    const bool braking = car->footBrakeInput() > 0 && !reversing;
    if (brakeLights && brakeLights->activeSelf() != braking) brakeLights->setActive(braking);
    if (reverseLights && reverseLights->activeSelf() != reversing) reverseLights->setActive(reversing);
}

}  // namespace mivrel
