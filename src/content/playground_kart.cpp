/*
 * Assembles a drivable kart from the general car builder plus a simple wheel controller, and lets
 * the player swap between it and the car. The switch holds one flag for the driven vehicle; the
 * HUD's operations read it on each press and go either to the camera script, which passes for the
 * car's controls, or to the kart's controller. Changing over releases the old vehicle first, then
 * flips the flag and re-aims the camera.
 */
#include "content/playground_kart.h"

#include "content/models/kart_model.h"
#include "content/sounds/sounds.h"
#include "driving/SimpleCarController.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/wheel_visuals.h"

namespace mivrel {

namespace {
constexpr float kKartTorque = 70;    // N*m on each rear wheel at full pedal
constexpr float kKartSteering = 26;  // degrees at full lock
}  // namespace

// The car builder supplies body and wheels from the kart's own tuning; sounds and controller are
// then added to the root object. The returned pointers refer to components owned by that object.
Kart makePlaygroundKart(Scene& s, Vec3 at, float yaw) {
    CarDescription desc;
    desc.tuning = &kartTuning();
    desc.name = "kart";
    desc.position = at;
    desc.yaw = yaw;
    desc.model = [](Scene& sc, int, Transform* parent) -> GameObject& { return makeKartModel(sc, parent); };
    desc.sceneSounds = false;  // it plays its own, by index
    Kart k;
    k.car = makeCar(s, desc);
    GameObject& root = *k.car.root;

    // Its sounds, in their order on its object: steering, braking, the
    // forward pedal, (unused), a knock of its body.
    auto source = [&](AudioClipPtr clip, bool loop, float volume) {
        auto& a = root.addComponent<AudioSource>();
        a.clip = std::move(clip);
        a.loop = loop;
        a.volume = volume;
        return &a;
    };
    source(sounds::tyreSqueal(), true, 0);
    source(sounds::tyreSqueal(), true, 0.25f)->pitch = 0.8f;
    source(sounds::engineLoop(), true, 0.5f)->pitch = 1.6f;  // a small engine, revving high
    // This source has no clip, but it holds index 3 so that the knock stays at index 4.
    source(nullptr, false, 0);
    source(sounds::crash1(), false, 0.6f);

    // The controller moves the visible wheels itself.
    if (auto* v = root.getComponent<WheelVisuals>()) v->setEnabled(false);
    auto& sc = root.addComponent<SimpleCarController>();
    // The flags are drive, then steering: the front pair steers and the rear pair drives. At full
    // pedal the two rear wheels together get 2 x 70 = 140 N*m.
    sc.axleInfos = {{k.car.wheels[0], k.car.wheels[1], false, true}, {k.car.wheels[2], k.car.wheels[3], true, false}};
    sc.maxMotorTorque = kKartTorque;
    sc.maxSteeringAngle = kKartSteering;
    if (k.car.model) {
        Transform& m = k.car.model->transform();
        sc.actualfrontleft = m.find("wheelFL");
        sc.actualfrontright = m.find("wheelFR");
        sc.actualbackleft = m.find("wheelRL");
        sc.actualbackright = m.find("wheelRR");
        // The lights are looked up by name in the model, and one that is not found leaves the
        // controller's field as it was.
        if (Transform* l = m.find("light1")) sc.leftfrontlight = &l->gameObject();
        if (Transform* r = m.find("light2")) sc.rightfrontlight = &r->gameObject();
    }
    k.controller = &sc;
    return k;
}

void VehicleSwitch::letGo() {
    if (onKart_) {
        if (kart) {
            kart->nothing1();
            kart->nothing2();
            kart->breakout();
        }
    } else if (camera) {
        camera->nothing1();
        camera->nothing2();
        camera->breakout();
    }
}

void VehicleSwitch::toggle() {
    if (!camera || !car || !kart || gameTime().timeScale == 0) return;  // not while paused
    // This must come before the flip. With the pedal held during a switch, the later key release
    // goes to the new vehicle, so the old one would keep its pedal down.
    letGo();
    onKart_ = !onKart_;
    camera->target = onKart_ ? &kart->transform() : car;
    camera->testcar = camera->target;
}

DrivingControls VehicleSwitch::controls() {
    VehicleSwitch* v = this;
    // The flag is read when the operation is called and not when it is made, so one set of
    // controls serves both vehicles across switches. The switch must outlive the functions it
    // hands out.
    auto route = [v](void (SmoothLookAtMain::*onCar)(), void (SimpleCarController::*onKart)()) {
        return [v, onCar, onKart] {
            if (v->onKart_) {
                if (v->kart) (v->kart->*onKart)();
            } else if (v->camera) {
                (v->camera->*onCar)();
            }
        };
    };
    DrivingControls d;
    d.up = route(&SmoothLookAtMain::up, &SimpleCarController::upbutton);
    d.down = route(&SmoothLookAtMain::down, &SimpleCarController::downbutton);
    d.nothing2 = route(&SmoothLookAtMain::nothing2, &SimpleCarController::nothing2);
    d.right = route(&SmoothLookAtMain::right, &SimpleCarController::rightbutton);
    d.left = route(&SmoothLookAtMain::left, &SimpleCarController::leftbutton);
    d.nothing1 = route(&SmoothLookAtMain::nothing1, &SimpleCarController::nothing1);
    d.breakin = route(&SmoothLookAtMain::breakin, &SimpleCarController::breakin);
    d.breakout = route(&SmoothLookAtMain::breakout, &SimpleCarController::breakout);
    d.frontlights = route(&SmoothLookAtMain::frontlights, &SimpleCarController::frontlight);
    // The camera pointer is copied here, so `camera` has to be set before controls() is called;
    // the routed operations above look it up on each call.
    SmoothLookAtMain* cam = camera;
    d.camposchange = [cam] {
        if (cam) cam->camposchange();
    };
    return d;
}

}  // namespace mivrel
