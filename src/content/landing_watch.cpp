/*
 * Adds up the time the player's car has no wheel on the ground, and calls the course's sandsmoke
 * at touchdown if that time reached minimumAirTime. start takes the car from the gamemanager,
 * which must have placed it by then; otherwise car_ stays null and fixedUpdate does nothing.
 */
#include "content/landing_watch.h"

#include "missions/stunttestmanager.h"
#include "platform/physics/wheel.h"
#include "platform/scene/engine.h"
#include "racing/gamemanager.h"

namespace mivrel {

void LandingWatch::start() {
    if (!setup || !setup->theplayer) return;
    car_ = setup->theplayer;
    if (course) course->maincar = car_;
    if (smoke) {
        // Low behind the rear wheels, thrown back and up.
        smoke->transform().setParent(&car_->transform(), false);
        smoke->transform().setLocalPosition({0, 0.3f, -2.0f});
        smoke->transform().setLocalRotation(Quat::euler(-15, 180, 0));
    }
}

void LandingWatch::fixedUpdate() {
    if (!car_ || !course) return;
    bool grounded = false;
    for (Wheel* w : car_->getComponentsInChildren<Wheel>())
        if (w->isGrounded()) grounded = true;
    if (!grounded) {
        airTime_ += Time::kFixedDeltaTime;
        return;
    }
    if (airTime_ >= minimumAirTime) {
        ++landings_;
        course->sandsmoke();
    }
    // Cleared on each grounded step, so short hops never add up to a jump.
    airTime_ = 0;
}

}  // namespace mivrel
