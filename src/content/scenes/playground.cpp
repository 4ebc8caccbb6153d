// The driving playground: an open field with an asphalt square, a road
// round it, ramps, blocks to dodge, cones to knock over, a car and a go-kart
// (switched with K or a button), driven from the keyboard, a controller or
// the on-screen controls.
// Not part of the game's flow: `mivrel --scene playground`.
#include <SDL2/SDL.h>

#include <string>

#include "content/cars.h"
#include "content/driving_hud.h"
#include "content/models/car_models.h"
#include "content/models/world_models.h"
#include "content/playground_kart.h"
#include "content/scenes/scenes.h"
#include "content/textures/car_textures.h"
#include "content/ui_kit.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/input/input_bindings.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

namespace {

constexpr int kPlaygroundCar = 2;  // the coupe, in red with flames

void solidBox(GameObject& g, Vec3 size, Vec3 center) {
    auto& box = g.addComponent<BoxCollider>();
    box.size = size;
    box.center = center;
}

// The renderer's mesh doubles as the collision shape (ramps).
void solidMesh(GameObject& g) {
    auto& mc = g.addComponent<MeshCollider>();
    mc.mesh = g.getComponent<MeshRenderer>()->mesh;
}

void field(Scene& s) {
    GameObject& grass = makeGround(s, {0, 0, 0}, {1200, 1200}, Surface::Grass);
    solidBox(grass, {1200, 1, 1200}, {0, -0.5f, 0});
    makeGround(s, {0, 0.01f, 0}, {160, 160}, Surface::Asphalt);
    // A grid painted on the yard: something for the eye to measure speed by.
    for (int k = -3; k <= 3; ++k) {
        makePaintedLine(s, {k * 20.f, 0, -78}, {k * 20.f, 0, 78}, 0.25f);
        makePaintedLine(s, {-78, 0, k * 20.f}, {78, 0, k * 20.f}, 0.25f);
    }

    // A road round the square, with junctions at the corners.
    const float r = 100;
    for (int k = 0; k < 4; ++k) {
        const float sx = (k == 0 || k == 3) ? 1.f : -1.f, sz = (k < 2) ? 1.f : -1.f;
        makeJunction(s, {sx * r, 0, sz * r}, 12);
    }
    makeRoad(s, {-r + 6, 0, r}, {r - 6, 0, r}, 12);
    makeRoad(s, {-r + 6, 0, -r}, {r - 6, 0, -r}, 12);
    makeRoad(s, {r, 0, -r + 6}, {r, 0, r - 6}, 12);
    makeRoad(s, {-r, 0, -r + 6}, {-r, 0, r - 6}, 12);
}

void obstacles(Scene& s) {
    // Ramps of three sizes.
    solidMesh(makeRamp(s, {0, 0, 35}, 0, {6, 1.4f, 10}));
    solidMesh(makeRamp(s, {-40, 0, -20}, 90, {5, 2.4f, 12}));
    solidMesh(makeRamp(s, {45, 0, 10}, 200, {8, 0.8f, 7}));
    // A wall of blocks and a few loose ones.
    for (int i = 0; i < 6; ++i) {
        GameObject& b = makeBlock(s, {-25.f + i * 2.2f, 0, 60}, {2, 1.2f, 1}, 0, i % 2 ? 1 : 0);
        solidBox(b, {2, 1.2f, 1}, {0, 0.6f, 0});
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& b = makeBlock(s, {30.f, 0, -30.f - i * 9}, {3, 1.5f, 3}, 15.f * i, 2);
        solidBox(b, {3, 1.5f, 3}, {0, 0.75f, 0});
    }
    // A slalom of cones that can be knocked over.
    for (int i = 0; i < 8; ++i) {
        GameObject& c = makeTrafficCone(s, {-8.f + (i % 2) * 4, 0, -10.f - i * 7});
        auto& body = c.addComponent<Rigidbody>();
        body.mass = 4;
        solidBox(c, {0.45f, 0.7f, 0.45f}, {0, 0.35f, 0});
    }
    for (int i = 0; i < 5; ++i) makeParkingBay(s, {60.f + i * 3.2f, 0, 55}, 0, {3, 6});
    makeGate(s, {0, 0, -60}, 0, 14, "finish");
    // Buildings and trees along the far side of the road.
    for (int i = 0; i < 6; ++i) {
        const Vec3 size{14, 10.f + 7 * (i % 3), 12};
        GameObject& b = makeBuilding(s, {-75.f + i * 30, 0, 130}, size, i);
        solidBox(b, size, {0, size.y / 2, 0});
    }
    for (int i = 0; i < 10; ++i) {
        makeTree(s, {-130.f, 0, -90.f + i * 20}, 6 + (i % 3), i % 2 ? TreeKind::Pine : TreeKind::Round);
        makeTree(s, {130.f, 0, -90.f + i * 20}, 6 + (i % 4), i % 3 ? TreeKind::Round : TreeKind::Pine);
    }
    for (float x : {-115.f, 115.f}) makeBarrier(s, {x, 0, -60}, {x, 0, 60});
}

}  // namespace

void buildPlayground(Scene& s) {
    GameObject& sun = makeSkyAndSun(s);
    field(s);
    obstacles(s);

    CarDescription desc;
    desc.carIndex = kPlaygroundCar;
    desc.name = "playercar";
    desc.tag = "0";
    desc.player = true;
    desc.position = {0, 0.05f, 0};
    desc.model = [](Scene& sc, int index, Transform* parent) -> GameObject& { return makeCarModel(sc, index, parent); };
    Car car = makeCar(s, desc);
    if (car.model) {
        // Red paint, flames, gold rims.
        if (Transform* body = car.model->transform().find("body"))
            if (auto* r = body->gameObject().getComponent<MeshRenderer>()) {
                r->materials[0].mainTexture = carColorTextures(kPlaygroundCar)[2];
                if (r->materials.size() > 1) r->materials[1].mainTexture = styleTextures()[2];
            }
        for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"})
            if (Transform* t = car.model->transform().find(w))
                if (auto* r = t->gameObject().getComponent<MeshRenderer>())
                    r->materials[0].mainTexture = tyreTextures()[2];
    }

    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.isMain = true;
    camera.farClip = 800;
    cam.transform().setPosition({0, 4, -8});
    auto& chase = cam.addComponent<SmoothLookAtMain>();
    chase.distance = 7;
    chase.height = 3;
    chase.sunLight = &sun;

    // The kart beside the car, and the switch between them.
    Kart kart = makePlaygroundKart(s, {5, 0.05f, 0}, 0);
    auto& vehicles = cam.addComponent<VehicleSwitch>();
    vehicles.camera = &chase;
    vehicles.car = &car.root->transform();
    vehicles.kart = kart.controller;

    DrivingHudActions actions;
    actions.drive = vehicles.controls();
    actions.reloadscene = [] { Engine::get().scenes().loadScene("playground"); };
    actions.goout = [] { Engine::get().scenes().loadScene("mainmenu"); };
    SmoothLookAtMain* c = &chase;
    actions.speedMph = [c]() -> float {
        auto* on = c->target ? c->target->gameObject().getComponent<CarController>() : nullptr;
        return on ? on->currentSpeed() : 0.f;
    };
    DrivingHud hud = makeDrivingHud(s, actions);
    VehicleSwitch* v = &vehicles;
    makeButton(
        s, "vehicle", &hud.canvas->transform(), at(kTopLeft, {24 * 3 + 300, -24}, {84, 64}), "\u21C4",
        [v] { v->toggle(); }, uicolors::kButtonDark, 36);
    cam.addComponent<InputBindings>().addAction(
        {InputCode::key(SDLK_k), InputCode::padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}, [v] { v->toggle(); });
}

}  // namespace mivrel
