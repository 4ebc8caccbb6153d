/*
 * Reports the player's car leaving this car's trigger to the free-ride manager, then ignores
 * further exits until more than 5 s of game time have been counted.
 */
#include "missions/callpolice.h"

#include "missions/freeridemanager.h"
#include "missions/zone_steps.h"
#include "platform/scene/engine.h"

namespace mivrel {

void callpolice::update() {
    if (!policecallwait) return;
    count += gameTime().deltaTime;
    if (count > 5) {
        policecallwait = false;
        count = 0;
    }
}

void callpolice::onTriggerExit(Collider& other) {
    if (!isPlayerCar(other) || policecallwait) return;
    policecallwait = true;
    freeridemanager* m = freeridemanager::find();
    if (!m) return;
    m->callpolice();
    // 180 is the untouched clock, so only a ride that has begun counting down is ended.
    if (m->countdown != 180) m->endrideforcash();
}

}  // namespace mivrel
