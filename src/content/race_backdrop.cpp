/*
 * Lays out a fixed roadside view with scenery, three parked cars and a main camera looking down
 * the road. Nothing is returned; the objects stay with the scene.
 */
#include "content/race_backdrop.h"

#include "content/models/car_models.h"
#include "content/models/world_models.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

void makeRaceBackdrop(Scene& s) {
    Environment* env = nullptr;
    makeSkyAndSun(s, &env);
    // The fog range is set after the sky builder has filled in `env`, replacing whatever that
    // builder chose.
    env->fogStart = 80;
    env->fogEnd = 380;
    makeGround(s, {0, 0, 0}, {400, 400}, Surface::Grass);
    makeRoad(s, {0, 0, -150}, {0, 0, 150}, 16, RoadKind::Plain);
    makeBarrier(s, {-9, 0.02f, -150}, {-9, 0.02f, 150});
    makeBarrier(s, {9, 0.02f, -150}, {9, 0.02f, 150});
    makeGate(s, {0, 0, 30}, 0, 18, "gantry");
    // Six blocks run from z = -40 to 90, with heights repeating 6, 9, 12.
    for (int i = 0; i < 6; ++i)
        makeBuilding(s, {-24, 0, -40.0f + 26.0f * i}, {14, 6.0f + 3.0f * (i % 3), 20}, i % 6, 90);
    for (int i = 0; i < 10; ++i) makeTree(s, {22.0f + 4.0f * (i % 2), 0, -60.0f + 18.0f * i}, 7);
    const int models[3] = {8, 5, 2};
    for (int k = 0; k < 3; ++k) {
        GameObject& car = makeCarModel(s, models[k], nullptr);
        // The cars stand staggered: x = -3.5, 3.5, -3.5 at z = 12, 3, -6.
        car.transform().setPositionAndRotation({k % 2 ? 3.5f : -3.5f, 0, 12.0f - 9.0f * k}, Quat::euler(0, 8, 0));
    }
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.isMain = true;
    camera.fieldOfView = 50;
    cam.transform().setPosition({7, 3.2f, -12});
    cam.transform().lookAt({-1, 1, 14});
}

}  // namespace mivrel
