/*
 * Turns a target transform into one drive-model move per physics step: a wanted speed first, then
 * an aim point, then pedal and steering from the two. The avoidance fields link the callbacks: a
 * collision only writes them, and later steps read them until their time runs out. Without a drive
 * model found in awake no step does anything; the body and the navigation agent may be absent.
 */
#include "driving/CarAIControl.h"

#include <cmath>

#include "platform/core/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/nav_agent.h"

namespace mivrel {

namespace {
// Where v lies between a and b, held to 0..1. The bounds may run downwards: fraction(100, 0, 25)
// is 0.75. Equal bounds give 0 instead of a division by zero.
float fraction(float a, float b, float v) { return b == a ? 0.0f : clampf((v - a) / (b - a), 0, 1); }
float blend(float a, float b, float t) { return a + (b - a) * clampf(t, 0, 1); }
float sign(float x) { return x < 0 ? -1.0f : 1.0f; }
float angleBetween(Vec3 a, Vec3 b) {
    float la = a.length(), lb = b.length();
    // Too short to have a direction. The clamp below keeps rounding from taking acos out of its
    // domain.
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return std::acos(clampf(dot(a, b) / (la * lb), -1, 1)) * kRad2Deg;
}
bool raceScene(const std::string& name) {
    return name == "track1" || name == "track2" || name == "track3" || name == "track4";
}
}  // namespace

void CarAIControl::awake() {
    m_CarController = gameObject().getComponent<CarController>();
    m_Rigidbody = gameObject().getComponent<Rigidbody>();
    m_navmesh = gameObject().getComponent<NavAgent>();
    // Its own place in the noise, so cars on the same clock do not wander in step.
    m_RandomPerlin = Random::value() * 100;
}

void CarAIControl::SetTarget(Transform* target) {
    m_Target = target;
    m_Driving = true;
}

void CarAIControl::fixedUpdate() {
    if (!m_CarController) return;
    if (!m_Target || !m_Driving) {
        m_CarController->move(0, 0, -1, 1);
        return;
    }
    const Time& time = gameTime();
    const float now = float(time.time);
    const float dt = time.deltaTime;
    Transform& me = transform();
    const Vec3 velocity = m_Rigidbody ? m_Rigidbody->velocity() : Vec3{};
    const float bodySpeed = velocity.length();
    const float top = m_CarController->maxSpeed();
    const float speed = m_CarController->currentSpeed();

    Vec3 heading = me.forward();
    // Once moving, the course counts rather than the nose, so a sliding car judges the bend by
    // where it is going.
    if (bodySpeed > 0.1f * top) heading = velocity;

    float wanted = top;
    const float spin = (m_Rigidbody ? m_Rigidbody->angularVelocity().length() : 0.0f) * m_CautiousAngularVelocityFactor;
    switch (m_BrakeCondition) {
        case TargetDirectionDifference: {
            const float bend = angleBetween(m_Target->forward(), heading);
            const float caution = fraction(0, m_CautiousMaxAngle, std::max(spin, bend));
            wanted = blend(top, top * m_CautiousSpeedFactor, caution);
            break;
        }
        case TargetDistance: {
            const float d = distance(m_Target->position(), me.position());
            // With the defaults, 25 from the target gives 0.75, and without spin wanted drops to
            // 0.2875 of top.
            const float near = fraction(m_CautiousMaxDistance, 0, d);
            const float caution = std::max(fraction(0, m_CautiousMaxAngle, spin), near);
            wanted = blend(top, top * m_CautiousSpeedFactor, caution);
            break;
        }
        case NeverBrake: break;
    }

    Vec3 aim = m_Target->position();

    if (raceScene(Engine::get().scenes().activeSceneName()) && m_navmesh) {
        // Slow time adds up across separate halts: two of 2.5 s are enough to switch the agent on.
        if (bodySpeed < 3) navmeshcount += dt;
        if (bodySpeed > 3) m_navmesh->setEnabled(false);
        if (navmeshcount > 4) {
            m_navmesh->setEnabled(true);
            navmeshcount = 0;
        }
    }
    if (m_navmesh && m_navmesh->isActiveAndEnabled()) m_navmesh->setDestination(m_Target->position());

    if (now < m_AvoidOtherCarTime) {
        wanted *= m_AvoidOtherCarSlowdown;
        aim += m_Target->right() * m_AvoidPathOffset;
    } else {
        aim += m_Target->right() * (perlinNoise(now * m_LateralWanderSpeed, m_RandomPerlin) * 2 - 1) *
               m_LateralWanderDistance;
    }

    // With the defaults, 10 below the wanted speed gives 0.4 throttle, while 1 above it already
    // gives full braking.
    const float sensitivity = wanted < speed ? m_BrakeSensitivity : m_AccelSensitivity;
    float accel = clampf((wanted - speed) * sensitivity, -1, 1);
    accel *= (1 - m_AccelWanderAmount) + perlinNoise(now * m_AccelWanderSpeed, m_RandomPerlin) * m_AccelWanderAmount;

    const Vec3 local = me.inverseTransformPoint(aim);
    const float angle = std::atan2(local.x, local.z) * kRad2Deg;
    // The drive model's speed is a magnitude; which way the car rolls gives
    // its sign, so a reversing car steers the other way.
    const float rolling = dot(velocity, me.forward());
    const float steer = clampf(angle * m_SteerSensitivity, -1, 1) * sign(rolling);

    m_CarController->move(steer, accel, accel, 0);

    // Measured to the shifted aim point, not the target itself. Later steps brake until m_Driving
    // is set again.
    if (m_StopWhenTargetReached && local.length() < m_ReachTargetThreshold) m_Driving = false;
}

void CarAIControl::onCollisionStay(const Collision& col) {
    if (!col.rigidbody) return;
    CarAIControl* other = col.rigidbody->gameObject().getComponent<CarAIControl>();
    if (!other) return;
    // Renewed on every step of contact, so avoidance outlasts the last touch by one second.
    m_AvoidOtherCarTime = float(gameTime().time) + 1;
    Transform& me = transform();
    const Vec3 otherPos = col.rigidbody->transform().position();
    const bool ahead = angleBetween(me.forward(), otherPos - me.position()) < 90;
    m_AvoidOtherCarSlowdown = ahead ? 0.5f : 1.0f;
    const Vec3 local = me.inverseTransformPoint(otherPos);
    // Away from the other car: one on the right gives a negative offset, which fixedUpdate applies
    // along the target's right, not this car's.
    m_AvoidPathOffset = m_LateralWanderDistance * -sign(std::atan2(local.x, local.z));
}

}  // namespace mivrel
