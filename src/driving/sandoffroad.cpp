/*
 * Starts a sand effect when the tagged car is fast enough, and moves the effect to the car on
 * every stay call, playing or not.
 */
#include "driving/sandoffroad.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer_components.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

void sandoffroad::onTriggerStay(Collider& other) {
    if (!sand) return;
    // The car's body colliders sit two levels below the car object.
    GameObject& body = other.gameObject();
    if (!body.compareTag("0")) return;
    Transform* up1 = body.transform().parent();
    Transform* carObject = up1 ? up1->parent() : nullptr;
    // A cloud already playing is not restarted. The factor turns mph into km/h: 25 mph gives 40,
    // so the car must go faster than that.
    if (!sand->isPlaying() && carObject)
        if (auto* drive = carObject->gameObject().getComponent<CarController>())
            if (drive->currentSpeed() * 1.6f > kStartKmh) sand->play();
    Transform& cloud = sand->transform();
    cloud.setPosition(body.transform().position());
    const Vec3 local = cloud.localPosition();
    // The 50 units are taken off along the parent's z axis, so this has to follow the world
    // placement above.
    cloud.setLocalPosition({local.x, local.y, local.z - 50});
}

}  // namespace mivrel
