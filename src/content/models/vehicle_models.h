// The big vehicles: an articulated truck whose tractor unit (its "head")
// swivels about the coupling, as the trucks test's steering turns it.
#pragma once

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;
class Transform;

struct TruckModelInfo {
    float length, width, height;
    float wheelRadius, wheelWidth;
    // The four wheels physics drives: under the coupling and at the back of
    // the trailer, in the model's frame.
    Vec3 wheelFL, wheelFR, wheelRL, wheelRR;
    Vec3 bodyCenter, bodySize;  // a box round trailer and cab for a collider
    Vec3 headPivot;             // where "head" turns, in the model's frame
};

const TruckModelInfo& truckModelInfo();

// The truck: root (named "truck") standing on the ground, facing +z, with
//   head       the tractor unit, turning about its own up axis at headPivot
//     cab, light1, light2 (its headlights' beams, inactive), its front wheels
//   trailer    the box trailer
//   chassis    frame, mudguards and the trailer's second axle
//   wheelFL, wheelFR, wheelRL, wheelRR   the wheels physics places
//   shadow
GameObject& makeTruckModel(Scene& scene, Transform* parent = nullptr);

}  // namespace mivrel
