/*
 * Switches minimap cameras when the player's car enters a trigger volume, then has the free-ride
 * manager recall the police.
 */
#include "driving/freerideminimapchanger.h"

#include "missions/freeridemanager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace mivrel {

void freerideminimapchanger::onTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    // The tag is read from the rigidbody's object where there is one, since the collider may sit
    // on a child.
    const GameObject& g = body ? body->gameObject() : other.gameObject();
    if (!g.compareTag("0")) return;
    if (myereacam) myereacam->setActive(true);
    // Runs after myereacam is switched on, so a camera listed in both would end up off.
    for (GameObject* cam : otherereacam)
        if (cam) cam->setActive(false);
    if (freeridemanager* m = freeridemanager::find()) m->recallpolicewhenchangelocation();
}

}  // namespace mivrel
