/*
 * Drives a car straight through its physics wheels. The button handlers store a throttle and a
 * steering direction, which fixedUpdate writes to the flagged axles on every step; the brake
 * handlers bypass that and set the wheels' torque at once. update then turns the separate visual
 * wheels from what the physics wheels report, taking the first axle as the front and the second as
 * the back.
 */
#include "driving/SimpleCarController.h"

#include "platform/audio/audio_source.h"
#include "platform/input/axes.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/wheel.h"
#include "platform/scene/engine.h"

namespace mivrel {

// Sounds are told apart by the order of the AudioSource components on the object: 0 steering, 1
// brake, 2 throttle, 4 body hit. Adding or reordering sources changes which one plays. An index
// past the end gives null, and callers then stay silent.
AudioSource* SimpleCarController::sound(size_t index) const {
    auto sources = gameObject().getComponents<AudioSource>();
    return index < sources.size() ? sources[index] : nullptr;
}

void SimpleCarController::start() {
    upordown = Input::getAxis("Vertical");
    rightorleft = Input::getAxis("Horizontal");
}

void SimpleCarController::upbutton() {
    upordown = 1;
    // The isPlaying check lets repeated presses carry the sound on instead of starting it again.
    if (AudioSource* s = sound(2); s && !s->isPlaying()) s->play();
}

void SimpleCarController::downbutton() { upordown = -1; }

void SimpleCarController::steerSound() {
    // Each call is 0.01 louder: three without a nothing1 between them reach 0.03.
    soundcount += 0.01f;
    if (AudioSource* s = sound(0)) {
        s->volume = soundcount;
        if (!s->isPlaying()) s->play();
    }
}

void SimpleCarController::rightbutton() {
    rightorleft = 1;
    steerSound();
}

void SimpleCarController::leftbutton() {
    rightorleft = -1;
    steerSound();
}

void SimpleCarController::breakin() {
    // Brakes all axles, whatever their flags. fixedUpdate leaves brakeTorque alone, so this holds
    // until breakout clears it.
    for (AxleInfo& a : axleInfos) {
        if (a.leftWheel) a.leftWheel->brakeTorque = 0.5f;
        if (a.rightWheel) a.rightWheel->brakeTorque = 0.5f;
    }
    if (AudioSource* s = sound(1); s && !s->isPlaying()) s->play();
}

void SimpleCarController::breakout() {
    for (AxleInfo& a : axleInfos) {
        if (a.leftWheel) a.leftWheel->brakeTorque = 0;
        if (a.rightWheel) a.rightWheel->brakeTorque = 0;
    }
    if (AudioSource* s = sound(1); s && s->isPlaying()) s->stop();
}

void SimpleCarController::nothing1() {
    // Resets the ramp, so the next steering press starts quiet again.
    soundcount = 0;
    rightorleft = 0;
    if (AudioSource* s = sound(0)) {
        s->volume = 0;
        if (s->isPlaying()) s->stop();
    }
}

void SimpleCarController::nothing2() {
    upordown = 0;
    if (AudioSource* s = sound(2); s && s->isPlaying()) s->stop();
}

void SimpleCarController::frontlight() {
    // The left light decides for both.
    const bool on = leftfrontlight && leftfrontlight->activeInHierarchy();
    if (leftfrontlight) leftfrontlight->setActive(!on);
    if (rightfrontlight) rightfrontlight->setActive(!on);
}

// Copies the physics wheel's world pose to its first child, which must therefore be the wheel's
// visual. A wheel without children is skipped.
void SimpleCarController::ApplyLocalPositionToVisuals(Wheel* collider) {
    if (!collider || collider->transform().childCount() == 0) return;
    Vec3 p;
    Quat q;
    collider->getWorldPose(p, q);
    collider->transform().child(0).setPositionAndRotation(p, q);
}

void SimpleCarController::fixedUpdate() {
    for (AxleInfo& a : axleInfos) {
        if (a.steering) {
            // Written on every step, zero included, so letting go of a button straightens the
            // wheels without further code.
            if (a.leftWheel) a.leftWheel->steerAngle = maxSteeringAngle * rightorleft;
            if (a.rightWheel) a.rightWheel->steerAngle = maxSteeringAngle * rightorleft;
        }
        if (a.motor) {
            if (a.leftWheel) a.leftWheel->motorTorque = maxMotorTorque * upordown;
            if (a.rightWheel) a.rightWheel->motorTorque = maxMotorTorque * upordown;
        }
        ApplyLocalPositionToVisuals(a.leftWheel);
        ApplyLocalPositionToVisuals(a.rightWheel);
    }
}

void SimpleCarController::update() {
    const float dt = gameTime().deltaTime;
    auto spin = [&](Transform* visual, Wheel* from) {
        if (visual && from) visual->rotate({-(from->rpm() * 60 * upordown * dt), 0, 0});
    };
    // Stays null without axles or without a front left wheel, and the turn at the end is then
    // skipped.
    const Wheel* fl = axleInfos.size() > 0 ? axleInfos[0].leftWheel : nullptr;
    if (axleInfos.size() > 0) {
        spin(actualfrontleft, axleInfos[0].leftWheel);
        spin(actualfrontright, axleInfos[0].rightWheel);
    }
    if (axleInfos.size() > 1) {
        spin(actualbackleft, axleInfos[1].leftWheel);
        spin(actualbackright, axleInfos[1].rightWheel);
    }
    if (!fl) return;
    // The front wheels show full lock either way, or none.
    const float steer = fl->steerAngle;
    // Only the sign of the left wheel's angle counts: with a maximum of 30, an angle of 10 still
    // shows as 30.
    const Quat turn = steer > 0   ? Quat::angleAxis(maxSteeringAngle, Vec3::up())
                      : steer < 0 ? Quat::angleAxis(-maxSteeringAngle, Vec3::up())
                                  : Quat::identity();
    if (actualfrontleft) actualfrontleft->setLocalRotation(turn);
    if (actualfrontright) actualfrontright->setLocalRotation(turn);
}

void SimpleCarController::onCollisionEnter(const Collision& collision) {
    // Only contacts on the collider of this name sound. Each matching contact calls play, with no
    // isPlaying check.
    for (const ContactPoint& c : collision.contacts)
        if (c.thisCollider && c.thisCollider->gameObject().name() == "CC_ME_Body_R4")
            if (AudioSource* s = sound(4)) s->play();
}

}  // namespace mivrel
