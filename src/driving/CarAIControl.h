// The driver of the computer-driven cars: race opponents, the police car,
// any car that drives a route by itself.
//
// Every physics step it picks a wanted speed (slower for bends and near its
// target), steers at its target (which a RouteFollower keeps moving along
// the route ahead of it), wanders a little across the route and in its
// throttle, and hands steering and pedal to the car's drive model. Two cars
// touching swerve apart, the one behind slowing. In the race scenes a car
// that has spent four seconds in all below 3 m/s gets its navigation agent
// switched on until it is faster than 3 m/s again.
//
// The m_ fields are the scene's per-car tuning (set by the scene builder);
// the rest is the driver's own state.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class CarController;
class NavAgent;
class Rigidbody;

class CarAIControl : public Behaviour {
public:
    enum BrakeCondition { NeverBrake = 0, TargetDirectionDifference = 1, TargetDistance = 2 };

    float m_CautiousSpeedFactor = 0.05f;
    float m_CautiousMaxAngle = 50;
    float m_CautiousMaxDistance = 100;
    float m_CautiousAngularVelocityFactor = 30;
    float m_SteerSensitivity = 0.05f;
    float m_AccelSensitivity = 0.04f;
    float m_BrakeSensitivity = 1;
    float m_LateralWanderDistance = 3;
    float m_LateralWanderSpeed = 0.1f;
    float m_AccelWanderAmount = 0.1f;
    float m_AccelWanderSpeed = 0.1f;
    BrakeCondition m_BrakeCondition = TargetDistance;
    bool m_Driving = false;
    Transform* m_Target = nullptr;
    bool m_StopWhenTargetReached = false;
    float m_ReachTargetThreshold = 2;

    void SetTarget(Transform* target);

    void awake() override;
    void fixedUpdate() override;
    void onCollisionStay(const Collision& col) override;

    float randomPerlin() const { return m_RandomPerlin; }
    float avoidOtherCarTime() const { return m_AvoidOtherCarTime; }
    float avoidOtherCarSlowdown() const { return m_AvoidOtherCarSlowdown; }
    float avoidPathOffset() const { return m_AvoidPathOffset; }
    float navmeshCount() const { return navmeshcount; }
    CarController* carController() const { return m_CarController; }

private:
    float m_RandomPerlin = 0;
    CarController* m_CarController = nullptr;
    float m_AvoidOtherCarTime = 0;
    float m_AvoidOtherCarSlowdown = 0;
    float m_AvoidPathOffset = 0;
    Rigidbody* m_Rigidbody = nullptr;
    float navmeshcount = 0;
    NavAgent* m_navmesh = nullptr;
};

}  // namespace mivrel
