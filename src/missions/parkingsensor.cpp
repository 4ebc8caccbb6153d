/*
 * Tracks the player's car in the bay through trigger events and tests each physics step whether it
 * has parked: inside, no wall flag set by a strip, and slower than 1 mph. A pass or a solid hit
 * goes to the parkingtestmanager, but only while a level is running.
 */
#include "missions/parkingsensor.h"

#include "driving/CarUserControl.h"
#include "missions/parkingtestmanager.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

namespace {

// Searched anew at every use, like the player's car: the scene may change
// them under the sensor.
parkingtestmanager* manager(const GameObject& me) { return me.scene().findObjectOfType<parkingtestmanager>(); }

float playerSpeedMph(const GameObject& me) {
    CarUserControl* player = me.scene().findObjectOfType<CarUserControl>();
    if (!player) return 0;
    CarController* car = player->gameObject().getComponent<CarController>();
    return car ? car->currentSpeed() : 0;
}

}  // namespace

void parkingsensor::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("0")) checkpark = true;
}

void parkingsensor::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("0")) checkpark = false;
}

void parkingsensor::fixedUpdate() {
    if (!checkpark || wall1 || wall2 || wall3 || wall4) return;
    if (playerSpeedMph(gameObject()) >= 1) return;
    parkingtestmanager* m = manager(gameObject());
    // checkpark stays set here, so a car already standing in the bay passes as soon as a level
    // starts.
    if (!m || !m->parkingteststatus) return;
    m->parkingcardone();
    // The car must leave the bay and come in again before it can count once more.
    checkpark = false;
}

void parkingsensor::onCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag("0")) return;
    parkingtestmanager* m = manager(gameObject());
    if (m && m->parkingteststatus) m->parkingcarhit();
}

}  // namespace mivrel
