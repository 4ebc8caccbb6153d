/*
 * Works in two halves joined by two flags: fixedUpdate reads patrol or chase from the route
 * follower and judges distance and speed, and update times how long each flag holds. When a time
 * runs out, update tells the freeridemanager, which handles the outcome.
 */
#include "missions/policecar.h"

#include "flow/clicksound.h"
#include "missions/freeridemanager.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

void policecar::fixedUpdate() {
    AudioSource* siren = soundObjectSource(4);
    auto* follower = gameObject().getComponent<RouteFollower>();
    auto* agent = gameObject().getComponent<NavAgent>();
    // A missing follower counts as a chase, just like one that is switched off.
    const bool patrol = follower && follower->enabled();
    // On patrol the driver keeps to the route; in a chase the navigation
    // agent finds the way round the blocks to the chase target.
    if (agent && agent->enabled() == patrol) agent->setEnabled(!patrol);
    if (patrol) {
        if (siren && siren->isPlaying()) siren->stop();
        // Cleared on patrol so that update drops both counts and a new chase starts timing from 0.
        policescapeing = false;
        policearresting = false;
        if (mysprite) mysprite->setActive(false);
        return;
    }
    GameObject* car = Engine::get().findWithTag("0");
    if (mysprite) mysprite->setActive(true);
    if (car) {
        const float d = distance(transform().position(), car->transform().position());
        auto* drive = gameObject().getComponent<CarController>();
        const float mph = drive ? drive->currentSpeed() : 0;
        policescapeing = d > kEscapeDistance;
        // The speed is the police car's own: at 8 m and 20 mph the arrest count runs, at 8 m and
        // 40 mph it does not.
        policearresting = d < kArrestDistance && mph < kArrestSpeedMph;
    }
    if (siren && !siren->isPlaying()) siren->play();
}

void policecar::update() {
    const float dt = gameTime().deltaTime;
    if (policescapeing) {
        count1 += dt;
        if (count1 > kEscapeSeconds) {
            count1 = 0;
            if (freeridemanager* m = freeridemanager::find()) m->scapepolice();
        }
    } else {
        // The time must be unbroken: 59 s beyond 150 m followed by one frame nearer starts again
        // from 0.
        count1 = 0;
    }
    if (policearresting) {
        count2 += dt;
        if (count2 > kArrestSeconds) {
            count2 = 0;
            if (freeridemanager* m = freeridemanager::find()) m->policearrest();
            return;
        }
    } else {
        count2 = 0;
    }
}

}  // namespace mivrel
