// The vehicle drive model of a car: takes steering, throttle, foot brake and
// handbrake once per physics step and turns them into motor torque, brake
// torque and steering angle on the car's four wheels; reports the car's
// speed and top speed in miles per hour.
//
// What it models: torque that falls off towards the top speed, which is then
// held (and never exceeded); the foot brake brakes while the car rolls
// forward and reverses it once stopped; the handbrake locks the rear wheels
// so the tail slides; steering that narrows as the speed grows; down force,
// air drag and anti-roll bars that keep the car on its wheels in a full-lock
// turn at top speed.
//
// The car object carries a Rigidbody; the wheels are Wheel components below
// it (found by their place if `wheels` is left empty: front is +z, left -x).
#pragma once

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"

namespace mivrel {

class Rigidbody;
class Wheel;

enum class DriveType { FrontWheels, RearWheels, AllWheels };

// One car's drive-model figures (the game's table of them is content).
struct CarTuning {
    float topSpeed = 100;               // mph
    float reverseTopSpeed = 22;         // mph
    float fullTorque = 2200;            // N*m over all driven wheels, from standstill
    float torqueAtTopSpeed = 0.45f;     // share of fullTorque left just below the top speed
    float reverseTorque = 1100;         // N*m over all driven wheels
    float brakeTorque = 1300;           // N*m per wheel at full foot brake
    float maxHandbrakeTorque = 100000;  // N*m per rear wheel at full handbrake
    float engineBraking = 40;           // N*m per driven wheel with the pedal released
    float maxSteerAngle = 32;           // degrees, at standstill
    float highSpeedSteerAngle = 7;      // degrees, at top speed
    float downforce = 40;               // N per m/s of speed
    float airDrag = 0.3f;               // N per (m/s)^2
    float antiRoll = 12000;             // N per metre of compression difference across an axle
    DriveType drive = DriveType::AllWheels;

    // Body and wheels, used when the car is assembled.
    float mass = 1200;                 // kg
    float centreOfMassHeight = 0.45f;  // m above the ground, at rest
    float wheelRadius = 0.34f;
    float suspensionDistance = 0.25f;
    float spring = 30000;    // N/m per wheel
    float damper = 3000;     // N/(m/s) per wheel
    float grip = 1.15f;      // tyre friction coefficient
    float slideGrip = 0.6f;  // of a locked, sliding tyre
    float rollInfluence = 0.1f;
};

class CarController : public Component, public PhysicsWorld::StepHook {
public:
    static constexpr float kMetresPerSecondToMph = 2.23693629f;

    CarTuning tuning;
    Wheel* wheels[4] = {};  // front left, front right, rear left, rear right

    // Limits: steering -1..1, accel 0..1, footbrake -1..0 (its negative part),
    // handbrake 0..1.
    void move(float steering, float accel, float footbrake, float handbrake);

    // Magnitude of the body's velocity, in mph.
    float currentSpeed() const;
    // The configured top speed, mph.
    float maxSpeed() const { return tuning.topSpeed; }

    // The inputs of the last move, after limiting.
    float steerInput() const { return steer_; }
    float accelInput() const { return accel_; }
    float footBrakeInput() const { return footbrake_; }
    float handbrakeInput() const { return handbrake_; }
    // Steering angle of the front wheels, degrees.
    float currentSteerAngle() const { return steerAngle_; }
    bool reversing() const { return reversing_; }

    void onAttached() override;
    void onDetached() override;
    void beforePhysicsStep(float dt) override;

private:
    Rigidbody* body();
    bool findWheels();
    float forwardSpeed();  // m/s along the car, negative backwards

    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    float steer_ = 0, accel_ = 0, footbrake_ = 0, handbrake_ = 0;
    float steerAngle_ = 0;
    bool reversing_ = false;
};

}  // namespace mivrel
