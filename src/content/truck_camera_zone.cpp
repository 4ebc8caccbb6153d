/*
 * Counts the player car's colliders in and out of the zone, so that the pass-through object is
 * made at the first entry and destroyed at the last exit.
 */
#include "content/truck_camera_zone.h"

#include "driving/bigtruckandcamera.h"
#include "missions/zone_steps.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace mivrel {

void TruckCameraZone::onTriggerEnter(Collider& other) {
    // Other colliders return before the count changes.
    if (!isPlayerCar(other) || inside_++ > 0) return;
    passThrough_ = &gameObject().scene().createObject("bigtruckandcamera", &transform());
    passThrough_->addComponent<bigtruckandcamera>();
}

void TruckCameraZone::onTriggerExit(Collider& other) {
    // The zero test keeps an unmatched exit from driving the count negative.
    if (!isPlayerCar(other) || inside_ == 0 || --inside_ > 0) return;
    if (passThrough_) gameObject().scene().destroy(*passThrough_);
    passThrough_ = nullptr;
    if (GameObject* cam = Engine::get().findWithTag("MainCamera"))
        if (auto* box = cam->getComponent<BoxCollider>()) box->enabled = true;
}

}  // namespace mivrel
