/*
 * Turns a physics trigger hit into a call to the race rules on the parent object, passing the car
 * index read from the tag and this gate's own name.
 */
#include "racing/checpoints.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "racing/TrackOneRaceManager.h"

namespace mivrel {

int checpoints::carIndexOfTag(const std::string& tag) {
    // Only a single digit in range passes: "3" gives 3, while "12" and "8" fall through to 0.
    if (tag.size() == 1 && tag[0] >= '1' && tag[0] <= '7') return tag[0] - '0';
    return 0;
}

void checpoints::onTriggerEnter(Collider& other) {
    // The body that entered: the car, whose collider pieces carry its tag.
    Rigidbody* body = other.attachedRigidbody();
    const std::string& tag = body ? body->gameObject().tag() : other.gameObject().tag();
    Transform* parent = transform().parent();
    if (!parent) return;
    if (auto* race = parent->gameObject().getComponent<TrackOneRaceManager>())
        race->triggerfillter(carIndexOfTag(tag), gameObject().name());
}

}  // namespace mivrel
