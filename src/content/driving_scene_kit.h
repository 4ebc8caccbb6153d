// The pieces every driving scene (the city, the race tracks, the mission
// scenes) puts in the same way: the ten player cars waiting for the set-up,
// and the chase camera that follows the active one.
#pragma once

#include <functional>

#include "content/car_tuning.h"
#include "content/cars.h"
#include "platform/core/math.h"

namespace mivrel {

class Camera;
class GameObject;
class Scene;
class SmoothLookAtMain;
class gamemanager;

// The ten player cars ("playercar0".."playercar9", tag "0"), each a full
// drivable car with its model, standing at `position` facing `yaw`, all
// inactive: the set-up brings in the active one. `each` adds what the
// scene puts on every car, before the car goes inactive.
void makePlayerCars(Scene& s, Vec3 position, float yaw, Car (&cars)[kPlayerCarCount],
                    const std::function<void(Car&)>& each = {});

// The set-up script ("gamemanager") that brings in the active player car:
// it knows the ten cars, where the player starts (`playerpos`) and the look
// tables of their models. The scene adds what else it needs (opponents,
// grid places).
gamemanager& makeDrivingSetup(Scene& s, const Car (&cars)[kPlayerCarCount], Vec3 playerpos, int raceindex = 0);

struct ChaseCamera {
    GameObject* object = nullptr;
    Camera* camera = nullptr;
    SmoothLookAtMain* chase = nullptr;
};

// The main camera ("Main Camera", tag "MainCamera") behind and above
// `start`, with the chase script (`distance` back, `height` up, turning
// the sky and `sun`) and the script that puts it behind the car the set-up
// placed before the first frame. `beforeChase` adds what must come on the
// camera before the chase script (the city's box collider).
ChaseCamera makeChaseCamera(Scene& s, gamemanager& setup, GameObject& sun, Vec3 start, float farClip,
                            float distance = 7, float height = 3.2f,
                            const std::function<void(GameObject&)>& beforeChase = {});

}  // namespace mivrel
