// Assembling a drivable car: body, colliders, four wheels, the drive model
// with the car's tuning, and the scripts of a player's or a computer's car.
//
// The car's object stands on the ground under the middle of the car, facing
// +z, like the car models. Its colliders sit two levels below it
// (car / colliders / CC_ME_Body_R4 and cabin) and carry the car's tag, as
// the scripts that look at a touching collider's tag expect.
#pragma once

#include <functional>
#include <string>

#include "platform/core/math.h"

namespace mivrel {

class CarAIControl;
class CarController;
class CarUserControl;
class GameObject;
class NavAgent;
class Rigidbody;
class RouteFollower;
class Scene;
class Transform;
class Wheel;
class WaypointCircuit;
struct PlayerCarTuning;

// Builds a car's visual model under `parent` and returns its root; wheels
// named "wheelFL", "wheelFR", "wheelRL", "wheelRR" follow the physics
// wheels (which are placed where the model has them), "light1" and "light2"
// become the left and right headlights, and a "head" (a truck's tractor
// unit) the player input's truckhead.
using CarModelMaker = std::function<GameObject&(Scene&, int carIndex, Transform* parent)>;

struct CarDescription {
    int carIndex = 0;                         // 0..9, the row of the tuning table
    const PlayerCarTuning* tuning = nullptr;  // instead of the table's row (the trucks)
    std::string name = "car";
    std::string tag = "Untagged";        // "0" the player's car, "1".."7" race cars
    Vec3 position{};                     // ground point under the car's middle
    float yaw = 0;                       // heading, degrees (0 is +z)
    bool player = false;                 // carries CarUserControl
    bool computer = false;               // carries CarAIControl, RouteFollower and NavAgent
    WaypointCircuit* circuit = nullptr;  // a computer car's route
    CarModelMaker model;                 // optional visual model
    bool sceneSounds = true;             // its hum and tyres from the scene's car sounds (off: sounds of its own)
};

struct Car {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    CarController* controller = nullptr;
    Wheel* wheels[4] = {};  // front left, front right, rear left, rear right
    CarUserControl* user = nullptr;
    CarAIControl* ai = nullptr;
    RouteFollower* follower = nullptr;
    NavAgent* agent = nullptr;
    GameObject* target = nullptr;  // a computer car's steering target (its own root object)
    GameObject* model = nullptr;
};

Car makeCar(Scene& scene, const CarDescription& desc);

}  // namespace mivrel
