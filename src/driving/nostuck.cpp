/*
 * Times stays in a trigger volume with one shared count and nudges the body that takes it past the
 * mark.
 */
#include "driving/nostuck.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace mivrel {

void nostuck::onTriggerStay(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    const GameObject& g = body ? body->gameObject() : other.gameObject();
    if (g.compareTag("0")) return;
    // Each call adds one step, so two colliders staying together reach 3 s in about 1.5 s.
    count += Time::kFixedDeltaTime;
    if (count > kPushAfter) {
        count = 0;
        if (body) {
            body->addRelativeForce({3, 0, 0});
            ++pushes_;
        }
    }
}

}  // namespace mivrel
