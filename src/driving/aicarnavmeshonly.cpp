/*
 * Steers a navigation agent towards a moving target, looking the agent up afresh on each physics
 * step.
 */
#include "driving/aicarnavmeshonly.h"

#include "platform/vehicle/nav_agent.h"

namespace mivrel {

void aicarnavmeshonly::fixedUpdate() {
    auto* agent = gameObject().getComponent<NavAgent>();
    if (agent && agent->isActiveAndEnabled() && Target) agent->setDestination(Target->transform().position());
}

}  // namespace mivrel
