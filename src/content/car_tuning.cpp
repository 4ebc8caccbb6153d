#include "content/car_tuning.h"

#include <algorithm>
#include <array>

namespace mivrel {

namespace {

// How the figures were chosen:
// - fullTorque = pull-away (m/s^2) x mass x wheel radius: 5.0 m/s^2 for the
//   starter car up to 9.0 for car 9; car 6, the heavy pickup, pulls a little
//   less than car 5.
// - torqueAtTopSpeed 0.45 and airDrag such that drag takes half of what the
//   engine still gives at the top speed: every car reaches its top speed,
//   and holds it there.
// - brakeTorque per wheel = stopping (m/s^2) x mass x radius / 4: 7.0 m/s^2
//   up to 10.2, within what the tyres hold, so the wheels never lock.
// - spring: the car's weight squeezes each spring to 40 % of its travel;
//   damper: a little under half of critical damping.
// - maxSteerAngle follows the garage's steering rating; highSpeedSteerAngle is
//   the lock left at the top speed, a fifth or so of it.
// All cars drive all four wheels.
const std::array<PlayerCarTuning, kPlayerCarCount> kCars{{
    {"hatchback",
     {.topSpeed = 95, .fullTorque = 1575, .reverseTorque = 790, .brakeTorque = 551,
      .maxSteerAngle = 30.0f, .highSpeedSteerAngle = 6.4f, .downforce = 30, .airDrag = 0.612f, .antiRoll = 9000,
      .mass = 1050, .centreOfMassHeight = 0.45f, .wheelRadius = 0.30f, .suspensionDistance = 0.22f,
      .spring = 29263, .damper = 2494},
     {3.80f, 1.72f, 0.30f, 0.92f, 1.48f, 2.42f, 0.05f, 1.56f}},
    {"saloon",
     {.topSpeed = 102, .fullTorque = 2176, .reverseTorque = 1090, .brakeTorque = 735,
      .maxSteerAngle = 30.5f, .highSpeedSteerAngle = 6.6f, .downforce = 30, .airDrag = 0.714f, .antiRoll = 11000,
      .mass = 1300, .centreOfMassHeight = 0.45f, .wheelRadius = 0.31f, .suspensionDistance = 0.22f,
      .spring = 36230, .damper = 3088},
     {4.50f, 1.78f, 0.30f, 0.90f, 1.42f, 2.70f, 0.05f, 1.60f}},
    {"coupe",
     {.topSpeed = 110, .fullTorque = 2360, .reverseTorque = 1180, .brakeTorque = 760,
      .maxSteerAngle = 29.5f, .highSpeedSteerAngle = 6.2f, .downforce = 40, .airDrag = 0.648f, .antiRoll = 11000,
      .mass = 1250, .centreOfMassHeight = 0.40f, .wheelRadius = 0.32f, .suspensionDistance = 0.20f,
      .spring = 38320, .damper = 3114},
     {4.35f, 1.80f, 0.26f, 0.80f, 1.24f, 2.56f, -0.05f, 1.60f}},
    {"muscle car",
     {.topSpeed = 118, .fullTorque = 3264, .reverseTorque = 1630, .brakeTorque = 1007,
      .maxSteerAngle = 31.0f, .highSpeedSteerAngle = 6.8f, .downforce = 40, .airDrag = 0.737f, .antiRoll = 13000,
      .mass = 1500, .centreOfMassHeight = 0.42f, .wheelRadius = 0.34f, .suspensionDistance = 0.20f,
      .spring = 45984, .damper = 3737},
     {4.75f, 1.88f, 0.28f, 0.88f, 1.30f, 2.80f, -0.10f, 1.72f}},
    {"rally hatch",
     {.topSpeed = 125, .fullTorque = 2460, .reverseTorque = 1230, .brakeTorque = 731,
      .maxSteerAngle = 31.5f, .highSpeedSteerAngle = 7.0f, .downforce = 45, .airDrag = 0.545f, .antiRoll = 10000,
      .mass = 1150, .centreOfMassHeight = 0.46f, .wheelRadius = 0.31f, .suspensionDistance = 0.24f,
      .spring = 29379, .damper = 2616},
     {3.95f, 1.76f, 0.34f, 0.94f, 1.46f, 2.46f, 0.05f, 1.58f}},
    {"supercar",
     {.topSpeed = 132, .fullTorque = 3397, .reverseTorque = 1700, .brakeTorque = 987,
      .maxSteerAngle = 32.5f, .highSpeedSteerAngle = 7.4f, .downforce = 70, .airDrag = 0.617f, .antiRoll = 13000,
      .mass = 1350, .centreOfMassHeight = 0.36f, .wheelRadius = 0.34f, .suspensionDistance = 0.18f,
      .spring = 45984, .damper = 3546},
     {4.50f, 1.96f, 0.20f, 0.70f, 1.10f, 2.66f, -0.15f, 1.70f}},
    {"pickup",
     {.topSpeed = 138, .fullTorque = 5335, .reverseTorque = 2670, .brakeTorque = 1630,
      .maxSteerAngle = 28.0f, .highSpeedSteerAngle = 6.0f, .downforce = 35, .airDrag = 0.772f, .antiRoll = 16000,
      .mass = 1900, .centreOfMassHeight = 0.62f, .wheelRadius = 0.39f, .suspensionDistance = 0.30f,
      .spring = 38831, .damper = 3865},
     {5.10f, 1.92f, 0.48f, 1.12f, 1.86f, 3.10f, 0.15f, 1.68f}},
    {"four-by-four",
     {.topSpeed = 145, .fullTorque = 5261, .reverseTorque = 2630, .brakeTorque = 1532,
      .maxSteerAngle = 33.5f, .highSpeedSteerAngle = 7.8f, .downforce = 40, .airDrag = 0.730f, .antiRoll = 16000,
      .mass = 1800, .centreOfMassHeight = 0.60f, .wheelRadius = 0.37f, .suspensionDistance = 0.30f,
      .spring = 36788, .damper = 3662},
     {4.65f, 1.90f, 0.46f, 1.10f, 1.86f, 2.80f, 0.00f, 1.68f}},
    {"GT racer",
     {.topSpeed = 155, .fullTorque = 3757, .reverseTorque = 1880, .brakeTorque = 1072,
      .maxSteerAngle = 35.0f, .highSpeedSteerAngle = 8.4f, .downforce = 80, .airDrag = 0.498f, .antiRoll = 13000,
      .mass = 1300, .centreOfMassHeight = 0.36f, .wheelRadius = 0.34f, .suspensionDistance = 0.18f,
      .spring = 44281, .damper = 3414},
     {4.65f, 2.00f, 0.20f, 0.76f, 1.16f, 2.72f, -0.10f, 1.80f}},
    {"buggy",
     {.topSpeed = 165, .fullTorque = 3240, .reverseTorque = 1620, .brakeTorque = 918,
      .maxSteerAngle = 36.0f, .highSpeedSteerAngle = 8.8f, .downforce = 50, .airDrag = 0.323f, .antiRoll = 8000,
      .mass = 900, .centreOfMassHeight = 0.55f, .wheelRadius = 0.40f, .suspensionDistance = 0.30f,
      .spring = 18394, .damper = 1831},
     {3.60f, 1.84f, 0.46f, 0.86f, 1.68f, 2.40f, 0.00f, 1.56f}},
}};

// A heavy, slow truck: gentle throttle, long travel, a lot of anti-roll.
const PlayerCarTuning kTruck{
    "truck",
    {.topSpeed = 55, .reverseTopSpeed = 12, .fullTorque = 16000, .reverseTorque = 8000, .brakeTorque = 6000,
     .engineBraking = 200, .maxSteerAngle = 30, .highSpeedSteerAngle = 12, .downforce = 0, .airDrag = 2.5f,
     .antiRoll = 60000, .mass = 8000, .centreOfMassHeight = 1.0f, .wheelRadius = 0.55f, .suspensionDistance = 0.3f,
     .spring = 163500, .damper = 16200},
    {8.5f, 2.5f, 0.7f, 1.6f, 3.4f, 5.2f, 0.0f, 2.1f}};

}  // namespace

const PlayerCarTuning& playerCarTuning(int carIndex) {
    return kCars[size_t(std::clamp(carIndex, 0, kPlayerCarCount - 1))];
}

const PlayerCarTuning& truckTuning() { return kTruck; }

}  // namespace mivrel
