/*
 * Keeps the police car's chase target on the player's car and passes the same point to the
 * navigation agent.
 */
#include "missions/policechasewaypoint.h"

#include "driving/CarAIControl.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/nav_agent.h"

namespace mivrel {

void policechasewaypoint::fixedUpdate() {
    GameObject* car = Engine::get().findWithTag("0");
    if (!car) return;
    const Vec3 p = car->transform().position();
    transform().setPosition(p);
    const Vec3 local = transform().localPosition();
    transform().setLocalPosition({local.x, local.y + 1, local.z});

    Transform* parent = transform().parent();
    Transform* police = parent ? parent->parent() : nullptr;
    if (!police) return;
    auto* ai = police->gameObject().getComponent<CarAIControl>();
    auto* agent = police->gameObject().getComponent<NavAgent>();
    // The point is sent again every step because the player keeps moving; with CarAIControl
    // enabled the agent is left alone.
    if (ai && !ai->enabled() && agent && agent->enabled()) agent->setDestination(p);
}

}  // namespace mivrel
