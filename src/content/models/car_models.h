// The ten cars of the game as visual models, built in code.
//
// A model is a tree of objects under its root (the root stands on the
// ground under the middle of the car, facing +z):
//   body      the paint: material 0 takes the colour texture; for cars 2, 3,
//             4, 5, 7 and 8 material 1 is the style layer (style texture)
//   cabin     seats, dashboard and steering wheel seen through the glass
//   windows   the glass
//   bumpers   bumpers, grille, wheel arches, lamps, number plates, trim
//   light1    the left headlight's beam (inactive: lights off)
//   light2    the right headlight's beam
//   wheelFL, wheelFR, wheelRL, wheelRR
//             the wheels, centred on their axles (the axle is local x);
//             material 0 takes the tyre texture
//   shadow    a soft shadow on the ground
// The models are visual only; physics and driving come from makeCar.
#pragma once

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;
class Transform;

constexpr int kCarModelCount = 10;
// Metres from the camera past which a wheel is drawn with ten sides, then
// six, instead of twenty.
constexpr float kWheelCoarseFrom = 30, kWheelCoarsestFrom = 80;
// Past this, the seats and dashboard behind the tinted glass are a pixel or
// two and are left out.
constexpr float kCabinDrawnTo = 40;

// Sizes of a car model, for the physics that drives it.
struct CarModelInfo {
    const char* name;  // what the car is ("hatchback", "pickup", ...)
    float length, width, height;
    float wheelRadius, wheelWidth;
    // Wheel centres in the model's frame (resting, suspension unloaded).
    Vec3 wheelFL, wheelFR, wheelRL, wheelRR;
    // A box around the body for a collider, in the model's frame.
    Vec3 bodyCenter, bodySize;
    bool takesColor, takesTyres, takesStyle;  // which look items show on it
};

const CarModelInfo& carModelInfo(int carIndex);

// Builds car `carIndex` (0..9) under `parent` (or at the scene's root) and
// returns the model's root object, named "carmodel<N>".
GameObject& makeCarModel(Scene& scene, int carIndex, Transform* parent = nullptr);

// The police car: a white saloon (the shape and sizes of car 1) in police
// livery with a light bar; besides the parts above it has "beaconRed" and
// "beaconBlue", the two lamps of the bar. Root named "policecar".
GameObject& makePoliceCarModel(Scene& scene, Transform* parent = nullptr);

}  // namespace mivrel
