/*
 * Ties a truck to the manager: start() fetches the shared button, and the player's car entering
 * makes this sensor's parent the truck that a button press will take.
 */
#include "missions/trucksensor.h"

#include "missions/trucktestmanager.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {
trucktestmanager* manager(const GameObject& me) { return me.scene().findObjectOfType<trucktestmanager>(); }
bool showing(const GameObject* button) { return button && button->activeInHierarchy(); }
}  // namespace

void trucksensor::start() {
    if (trucktestmanager* m = manager(gameObject())) {
        endpoint = &m->gameObject();
        usethisbutton = m->usethisbutton;
    }
}

void trucksensor::onTriggerEnter(Collider& other) {
    // A button already showing belongs to an earlier offer, so driving into a second truck's
    // volume does not replace the target.
    if (!other.gameObject().compareTag("0") || showing(usethisbutton)) return;
    if (usethisbutton) usethisbutton->setActive(true);
    Transform* truck = transform().parent();
    if (trucktestmanager* m = manager(gameObject())) m->targettruck = truck ? &truck->gameObject() : nullptr;
}

void trucksensor::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("0") && showing(usethisbutton)) usethisbutton->setActive(false);
}

}  // namespace mivrel
