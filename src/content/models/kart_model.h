// The playground's go-kart: a low tube frame with side pods, a seat with
// its driver, a steering wheel, an engine at the back and four bare wheels.
#pragma once

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;
class Transform;
struct PlayerCarTuning;

// Root "kart" standing on the ground, facing +z, with wheelFL, wheelFR,
// wheelRL, wheelRR (the wheels physics places) and light1, light2 (small
// headlights, inactive).
GameObject& makeKartModel(Scene& scene, Transform* parent = nullptr);

// Its body and wheels for makeCar (its drive comes straight from the
// wheel controller, not from a drive model).
const PlayerCarTuning& kartTuning();

}  // namespace mivrel
