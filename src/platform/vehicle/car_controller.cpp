/*
 * Drives a four-wheeled car in two halves. move() turns the driver's inputs into steering angles,
 * motor torques and brake torques on the wheels, which keep them until the next call.
 * beforePhysicsStep(), hooked into the physics world while the component is attached, works on the
 * body itself: it caps the speed and adds downforce, drag and anti-roll forces. The two halves
 * share the body and the wheels, which are looked up when first needed.
 */
#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {
// Below this forward speed (m/s) the foot brake reverses instead of braking.
constexpr float kReverseBelow = 0.5f;
// The last part of the speed range over which the torque fades to nothing.
constexpr float kTopSpeedFade = 0.015f;
// Order among the step hooks: drive models after navigation agents.
constexpr int kHookOrder = 10;
}  // namespace

void CarController::onAttached() {
    world_ = &gameObject().scene().module<PhysicsWorld>();
    world_->addStepHook(this, kHookOrder);
}

// The world holds this object as a hook, so it has to be removed before the component goes.
void CarController::onDetached() {
    if (world_) world_->removeStepHook(this);
    world_ = nullptr;
}

Rigidbody* CarController::body() {
    // A body that is not there yet is looked for again on the next call.
    if (!body_) body_ = gameObject().getComponent<Rigidbody>();
    return body_;
}

bool CarController::findWheels() {
    if (wheels[0] && wheels[1] && wheels[2] && wheels[3]) return true;
    auto found = gameObject().getComponentsInChildren<Wheel>(true);
    if (found.size() < 4) return false;
    Transform& car = transform();
    for (Wheel* w : found) {
        Vec3 p = car.inverseTransformPoint(w->transform().position());
        // Sorted by place in the car's own space: 0 front left, 1 front right, 2 rear left, 3 rear
        // right. A wheel at x -0.8, z -1.3 gets 2 + 0 = 2.
        int i = (p.z >= 0 ? 0 : 2) + (p.x < 0 ? 0 : 1);
        // Wheels assigned beforehand are kept, and the first one found for a corner wins.
        if (!wheels[i]) wheels[i] = w;
    }
    return wheels[0] && wheels[1] && wheels[2] && wheels[3];
}

float CarController::currentSpeed() const {
    Rigidbody* rb = const_cast<CarController*>(this)->body();
    return rb ? rb->velocity().length() * kMetresPerSecondToMph : 0.0f;
}

// Signed, unlike currentSpeed(): negative while the car rolls backwards.
float CarController::forwardSpeed() {
    Rigidbody* rb = body();
    return rb ? dot(rb->velocity(), transform().forward()) : 0.0f;
}

void CarController::move(float steering, float accel, float footbrake, float handbrake) {
    steer_ = clampf(steering, -1, 1);
    accel_ = clampf(accel, 0, 1);
    // The foot brake comes in as -1..0 and is kept as 0..1.
    footbrake_ = -clampf(footbrake, -1, 0);
    handbrake_ = clampf(handbrake, 0, 1);
    if (!findWheels()) return;

    // Kept at 1 or more because it is divided by below.
    const float top = std::max(1.0f, tuning.topSpeed);
    const float speedMph = currentSpeed();
    const float fwd = forwardSpeed();
    const float fwdMph = fwd * kMetresPerSecondToMph;

    // Steering narrows from its standstill lock to its high-speed lock.
    steerAngle_ = steer_ * lerpf(tuning.maxSteerAngle, tuning.highSpeedSteerAngle, speedMph / top);
    wheels[0]->steerAngle = steerAngle_;
    wheels[1]->steerAngle = steerAngle_;
    wheels[2]->steerAngle = 0;
    wheels[3]->steerAngle = 0;

    const bool front = tuning.drive != DriveType::RearWheels;
    const bool rear = tuning.drive != DriveType::FrontWheels;
    // Always 2 or 4, since no drive type switches off both axles, so the divisions by it are
    // sound.
    const int driven = (front ? 2 : 0) + (rear ? 2 : 0);
    auto isDriven = [&](int i) { return i < 2 ? front : rear; };

    // Throttle: full torque from standstill, falling towards the top speed
    // and fading out just before it.
    const float r = std::max(0.0f, fwdMph) / top;
    // With torqueAtTopSpeed 0.4, half the top speed leaves 1 - 0.6 x 0.25 = 0.85 of the torque.
    // The fade starts at r 0.985 and has halved the rest at 0.9925. Rolling backwards counts as r
    // 0.
    float curve = 1.0f - (1.0f - tuning.torqueAtTopSpeed) * r * r;
    curve *= clampf((1.0f - r) / kTopSpeedFade, 0, 1);
    float motor = accel_ * tuning.fullTorque * std::max(0.0f, curve) / float(driven);
    float brake = 0;

    reversing_ = false;
    if (footbrake_ > 0) {
        if (fwd > kReverseBelow) {
            brake = footbrake_ * tuning.brakeTorque;
        } else if (-fwdMph < tuning.reverseTopSpeed) {
            // Subtracted from the throttle's share, so with both pedals down the two work against
            // each other.
            motor -= footbrake_ * tuning.reverseTorque / float(driven);
            reversing_ = true;
        } else {
            // At the reverse speed limit the torque stops, but the car still counts as reversing.
            reversing_ = true;
        }
    }
    // Engine braking needs both pedals fully released, and acts through the driven wheels alone.
    const bool coasting = accel_ == 0 && footbrake_ == 0;
    for (int i = 0; i < 4; ++i) {
        Wheel& w = *wheels[i];
        w.motorTorque = isDriven(i) ? motor : 0.0f;
        w.brakeTorque = brake + (coasting && isDriven(i) ? tuning.engineBraking : 0.0f);
    }
    // Comes after the loop above, which would overwrite it. The larger torque wins, so a light
    // handbrake never weakens the foot brake, and the rear wheels lose their drive.
    if (handbrake_ > 0) {
        const float hb = handbrake_ * tuning.maxHandbrakeTorque;
        for (int i = 2; i < 4; ++i) {
            wheels[i]->brakeTorque = std::max(wheels[i]->brakeTorque, hb);
            wheels[i]->motorTorque = 0;
        }
    }
}

void CarController::beforePhysicsStep(float dt) {
    (void)dt;
    Rigidbody* rb = body();
    if (!rb || rb->isKinematic || !gameObject().activeInHierarchy()) return;
    Vec3 v = rb->velocity();
    float speed = v.length();

    // The top speed is held: never exceeded, downhill included.
    const float top = tuning.topSpeed / kMetresPerSecondToMph;
    if (speed > top && speed > 0) {
        // Scaling the whole vector keeps the direction. The local v and speed are updated too, so
        // the forces below use the capped values.
        v = v * (top / speed);
        rb->setVelocity(v);
        speed = top;
    }
    const Vec3 up = transform().up();
    if (speed > 0) {
        rb->addForce(up * (-tuning.downforce * speed));
        // v already carries the speed once, so drag grows with its square, while downforce grows
        // in proportion.
        rb->addForce(v * (-tuning.airDrag * speed));
    }

    // Anti-roll bars: the more compressed wheel of an axle lifts its side,
    // the other is pulled down.
    if (!findWheels()) return;
    for (int axle = 0; axle < 2; ++axle) {
        Wheel& l = *wheels[axle * 2];
        Wheel& r = *wheels[axle * 2 + 1];
        // Positive when the left wheel is pressed in more. Compressions of 0.6 and 0.4 over a
        // suspension distance of 0.2 differ by 0.04; with antiRoll 5000 that is a force of 200, up
        // on the left and down on the right.
        const float diff = (l.compression() * l.suspensionDistance - r.compression() * r.suspensionDistance);
        const float f = diff * tuning.antiRoll;
        if (f == 0) continue;
        // A wheel in the air gets no force, so then only the grounded side of the axle is pushed.
        if (l.isGrounded()) rb->addForceAtPosition(up * f, l.transform().position());
        if (r.isGrounded()) rb->addForceAtPosition(up * -f, r.transform().position());
    }
}

}  // namespace mivrel
