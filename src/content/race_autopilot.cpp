/*
 * Fits cars with a computer driver that steers at a moving target object. The route follower and
 * the driver share that target: one is given it to place along the circuit, the other to chase.
 * Everything is added switched off, so a car does not drive itself until something enables these
 * components.
 */
#include "content/race_autopilot.h"

#include <string>
#include <vector>

#include "content/race_tables.h"
#include "driving/CarAIControl.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

void putComputerAtWheel(Scene& s, GameObject& car, WaypointCircuit& circuit, int skillRow) {
    const OpponentSkill& skill = opponentSkill(0, skillRow);
    GameObject& target = s.createObject(car.name() + " target");
    // The target starts 8 units ahead in the car's own space, facing the same way, so it lies in
    // front whatever the car's heading.
    target.transform().setPositionAndRotation(car.transform().transformPoint({0, 0, 8}), car.transform().rotation());
    auto& follower = car.addComponent<RouteFollower>();
    follower.circuit = &circuit;
    follower.target = &target.transform();
    follower.lookAheadForTargetOffset = 6;
    follower.lookAheadForTargetFactor = 0.25f;
    follower.lookAheadForSpeedOffset = 12;
    follower.lookAheadForSpeedFactor = 1.4f;
    follower.setEnabled(false);
    car.addComponent<NavAgent>().setEnabled(false);
    auto& ai = car.addComponent<CarAIControl>();
    ai.m_BrakeCondition = CarAIControl::TargetDirectionDifference;
    ai.m_CautiousAngularVelocityFactor = 20;
    ai.m_CautiousSpeedFactor = skill.cautiousSpeedFactor;
    ai.m_CautiousMaxAngle = skill.cautiousMaxAngle;
    ai.m_SteerSensitivity = skill.steerSensitivity;
    ai.m_LateralWanderDistance = skill.lateralWander;
    ai.m_AccelWanderAmount = skill.accelWander;
    ai.SetTarget(&target.transform());
    ai.setEnabled(false);
}

void putComputerAtWheelOfPlayerCars(Scene& s, int skill) {
    WaypointCircuit* circuit = nullptr;
    std::vector<GameObject*> cars;
    // The cars wait inactive, so they are looked for among all objects.
    for (const auto& o : s.objects()) {
        if (o->name() == "circuit") circuit = o->getComponent<WaypointCircuit>();
        // Only names that begin with the prefix count, and only root objects, so parts inside a
        // car are passed over.
        if (o->name().rfind("playercar", 0) == 0 && o->transform().parent() == nullptr) cars.push_back(o.get());
    }
    if (!circuit) return;
    // Cars are gathered first because the circuit may come after them in the list, and because
    // each new target, such as "playercar0 target", is itself a root object whose name starts with
    // the prefix.
    for (GameObject* car : cars) putComputerAtWheel(s, *car, *circuit, skill);
}

}  // namespace mivrel
