/*
 * Builds the shared parts of a driving scene in an order the signatures ask for: the player cars,
 * then the gamemanager that takes their roots and models, then the camera that takes that
 * gamemanager. makePlayerCars fills the caller's array, makeDrivingSetup reads it at once, and
 * makeChaseCamera links the gamemanager and the chase script through a ChaseCameraStart on the
 * camera.
 */
#include "content/driving_scene_kit.h"

#include <string>

#include "content/chase_camera_start.h"
#include "content/look_tables.h"
#include "content/models/car_models.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "racing/gamemanager.h"

namespace mivrel {

void makePlayerCars(Scene& s, Vec3 position, float yaw, Car (&cars)[kPlayerCarCount],
                    const std::function<void(Car&)>& each) {
    for (int i = 0; i < kPlayerCarCount; ++i) {
        CarDescription desc;
        desc.carIndex = i;
        desc.name = "playercar" + std::to_string(i);
        desc.tag = "0";
        desc.position = position;
        desc.yaw = yaw;
        desc.player = true;
        desc.model = [](Scene& sc, int index, Transform* parent) -> GameObject& {
            return makeCarModel(sc, index, parent);
        };
        cars[i] = makeCar(s, desc);
        if (each) each(cars[i]);
        // All the cars stand on the same spot, so none may stay active here.
        cars[i].root->setActive(false);
    }
}

gamemanager& makeDrivingSetup(Scene& s, const Car (&cars)[kPlayerCarCount], Vec3 playerpos, int raceindex) {
    GameObject& setup = s.createObject("gamemanager");
    auto& gm = setup.addComponent<gamemanager>();
    // Car i gets index i in allplayercars and in the body and wheel lists. addCarLookParts pushes
    // null for a part the model lacks, which keeps the lists aligned as long as both calls run
    // once per car.
    for (const Car& car : cars) {
        gm.allplayercars.push_back(car.root);
        addCarLookParts(gm, car.model->transform());
    }
    setCarLookTextures(gm);
    gm.raceindex = raceindex;
    gm.playerpos = playerpos;
    return gm;
}

ChaseCamera makeChaseCamera(Scene& s, gamemanager& setup, GameObject& sun, Vec3 start, float farClip, float distance,
                            float height, const std::function<void(GameObject&)>& beforeChase) {
    ChaseCamera c;
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    c.object = &cam;
    c.camera = &cam.addComponent<Camera>();
    c.camera->isMain = true;
    c.camera->fieldOfView = 60;
    c.camera->farClip = farClip;
    // The offset follows the world axes and ignores the car's yaw: a start of (5, 0, 20) gives (5,
    // 6, 10).
    cam.transform().setPosition(start + Vec3{0, 6, -10});
    if (beforeChase) beforeChase(cam);
    auto& chase = cam.addComponent<SmoothLookAtMain>();
    chase.distance = distance;
    chase.height = height;
    chase.damping = 5;
    chase.rotationDamping = 10;
    chase.sunLight = &sun;
    c.chase = &chase;
    auto& placer = cam.addComponent<ChaseCameraStart>();
    placer.setup = &setup;
    placer.chase = &chase;
    return c;
}

}  // namespace mivrel
