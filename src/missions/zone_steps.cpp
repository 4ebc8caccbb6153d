/*
 * Keeps a zone's start button and the ride-for-cash button opposite to each other, with the start
 * button's visibility as the only record of state: entering acts when it is hidden, leaving when
 * it shows, so repeated events change nothing.
 */
#include "missions/zone_steps.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

namespace mivrel {

namespace {

bool showing(const GameObject* g) { return g && g->activeInHierarchy(); }

}  // namespace

bool isPlayerCar(const Collider& other) {
    // A car's colliders may sit on child objects with other tags, so the tag is read from the
    // object of the body they belong to.
    const Rigidbody* body = other.attachedRigidbody();
    const GameObject& g = body ? body->gameObject() : other.gameObject();
    return g.compareTag("0");
}

void zoneEnter(const Collider& other, GameObject* button, GameObject* rideforcash) {
    if (!isPlayerCar(other) || !button || showing(button)) return;
    button->setActive(true);
    if (rideforcash) rideforcash->setActive(false);
}

void zoneLeave(const Collider& other, GameObject* button, GameObject* rideforcash) {
    if (!isPlayerCar(other) || !button || !showing(button)) return;
    button->setActive(false);
    if (rideforcash) rideforcash->setActive(true);
}

void leaveCityThroughZone(Vec3 p, const std::string& scene) {
    SettingsStore& store = Engine::get().settings();
    // The settings are written before the load is requested, so the next scene finds them
    // complete.
    store.setFloat("posx", p.x);
    store.setFloat("posy", p.y);
    store.setFloat("posz", p.z);
    store.setString("loadingscene", scene);
    Engine::get().scenes().loadScene("loading");
}

}  // namespace mivrel
