// The drive-model tuning of the ten player cars, and of the trucks: one
// table, read by the cars the game assembles (content/cars) and by the
// garage, whose ratings follow these figures:
//   speed         topSpeed (mph)
//   acceleration  accelerationFigure(): m/s^2 from standstill
//   brakes        brakingFigure(): m/s^2 at full foot brake
//   steering      maxSteerAngle (degrees)
// Body sizes match the car models (content/models/car_models), so the
// colliders sit where the paint is.
#pragma once

#include "platform/vehicle/car_controller.h"

namespace mivrel {

constexpr int kPlayerCarCount = 10;

// The box of a car's body and where its wheels are, in the car's frame: the
// origin on the ground under the middle of the car, facing +z.
struct CarBodyShape {
    float length, width;     // m
    float sill, belt, roof;  // heights: bottom of the body, waist, top of the cabin
    float wheelBase;         // front axle to rear axle
    float axleShift;         // the axles' middle, along z
    float track;             // left wheel centre to right wheel centre
};

struct PlayerCarTuning {
    const char* kind;
    CarTuning drive;
    CarBodyShape body;
};

// Car 0 to car 9 (an index out of range is clamped).
const PlayerCarTuning& playerCarTuning(int carIndex);
inline const CarTuning& carTuning(int carIndex) { return playerCarTuning(carIndex).drive; }
// The big trucks of the trucks test.
const PlayerCarTuning& truckTuning();

// m/s^2 the car pulls away with.
inline float accelerationFigure(const CarTuning& t) { return t.fullTorque / (t.mass * t.wheelRadius); }
// m/s^2 it stops with at full foot brake (all four wheels).
inline float brakingFigure(const CarTuning& t) { return 4 * t.brakeTorque / (t.mass * t.wheelRadius); }

}  // namespace mivrel
