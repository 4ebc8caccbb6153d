/*
 * Builds the driving HUD around one set of callbacks, shared by the on-screen buttons, the key and
 * controller bindings and the pause menu. makeDrivingHud first fills in a missing recover or horn,
 * then wraps the brake and pedal release so HudControls learns of braking, and only then hands the
 * operations out. That order matters, because the callbacks are copied and a later change would
 * not reach the earlier copies. The callbacks hold plain pointers to the camera, the set-up script
 * and the scene, which must outlive the HUD.
 */
#include "content/driving_hud.h"

#include "content/hud_controls.h"
#include "content/hud_speedometer.h"
#include "content/pause_menu.h"
#include "content/recover_car.h"
#include "content/sounds/car_sounds.h"
#include "content/ui_kit.h"
#include "driving/SmoothLookAtMain.h"
#include "language/textonlanguagechanger.h"
#include "platform/input/input_bindings.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "racing/gamemanager.h"

namespace mivrel {

namespace {

// Sizes in reference pixels of the 1280x720 canvas. The thumbs rest on the
// lower corners: steering on the left, pedals and handbrake on the right.
constexpr Vec2 kPedal{150, 190};
constexpr Vec2 kSteer{160, 160};
constexpr Vec2 kSmall{120, 64};
// Serves both as the distance from the screen edge and as the gap between neighbours: the right
// steering button starts at 2 * 24 + 160 = 208.
constexpr float kMargin = 24;
const Color kPedalUp{0.2f, 0.62f, 0.3f, 0.82f};
const Color kPedalDown{0.72f, 0.22f, 0.2f, 0.82f};
const Color kControl{0.16f, 0.18f, 0.24f, 0.72f};

// Labels a button from the language table when the scene starts.
void labelByKey(GameObject& button, const char* key) {
    // A button without a label is left as it is.
    Text* label = labelOf(button);
    if (!label) return;
    label->gameObject().addComponent<textonlanguagechanger>().whatami = key;
}

}  // namespace

DrivingControls cameraControls(SmoothLookAtMain& cam) {
    SmoothLookAtMain* c = &cam;
    // The order must match the fields of DrivingControls: up, down, nothing2, right, left,
    // nothing1, breakin, breakout, frontlights, camposchange. They all have the same type, so a
    // swapped pair would still compile.
    return {[c] { c->up(); },          [c] { c->down(); },        [c] { c->nothing2(); }, [c] { c->right(); },
            [c] { c->left(); },        [c] { c->nothing1(); },    [c] { c->breakin(); },  [c] { c->breakout(); },
            [c] { c->frontlights(); }, [c] { c->camposchange(); }};
}

DrivingHudActions drivingHudActions(SmoothLookAtMain& cam, gamemanager& setup) {
    DrivingHudActions a;
    a.drive = cameraControls(cam);
    gamemanager* gm = &setup;
    a.reloadscene = [gm] { gm->reloadscene(); };
    a.goout = [gm] { gm->goout(); };
    SmoothLookAtMain* c = &cam;
    // The target is looked up at each call, so the readout follows the camera to another car. It
    // gives 0 without a target or when the target has no CarController.
    a.speedMph = [c]() -> float {
        if (!c->target) return 0;
        auto* car = c->target->gameObject().getComponent<CarController>();
        return car ? car->currentSpeed() : 0;
    };
    return a;
}

DrivingHud makeDrivingHud(Scene& s, const DrivingHudActions& given, int canvasOrder) {
    // Works on a copy, so the defaults and wrappers below leave the caller's actions untouched.
    DrivingHudActions a = given;
    Scene* scene = &s;
    if (!a.recover) a.recover = [scene] { recoverPlayerCar(*scene); };
    if (!a.horn) a.horn = [scene](bool down) { playerHorn(*scene, down); };
    DrivingHud hud;
    GameObject& canvas = makeCanvas(s, "driving hud", canvasOrder);
    hud.canvas = &canvas;
    // Control states, the touch controls' hiding and layouts, auto-accelerate.
    auto& states = canvas.addComponent<HudControls>();
    hud.controls = &states;
    {
        HudControls* st = &states;
        // The original operations are copied out before their fields are overwritten; a wrapper
        // that called a.drive.down itself would call itself without end.
        auto down = a.drive.down, release = a.drive.nothing2;
        a.drive.down = [st, down] {
            st->braking(true);
            if (down) down();
        };
        // nothing2 releases both pedals, so letting go of the accelerator clears the braking state
        // too.
        a.drive.nothing2 = [st, release] {
            st->braking(false);
            if (release) release();
        };
        states.accelerate = a.drive.up;
    }
    {
        Transform* c = &canvas.transform();
        // Refers to the operations after the wrapping, so the brake button below also reports to
        // HudControls.
        const DrivingControls& d = a.drive;
        // Steering, pedals, handbrake and horn go under this group and can be hidden together.
        // Lights, camera, reload, leave, recover and the speed readout hang from the canvas itself
        // and stay.
        GameObject& touch = makeGroup(s, "touch controls", c);
        states.touchControls = &touch;
        Transform* t = &touch.transform();

        hud.left = &makeHoldButton(s, "left", t, at(kBottomLeft, {kMargin, kMargin}, kSteer), "\u25C0", d.left,
                                   d.nothing1, kControl, 56);
        hud.right = &makeHoldButton(s, "right", t, at(kBottomLeft, {kMargin * 2 + kSteer.x, kMargin}, kSteer), "\u25B6",
                                    d.right, d.nothing1, kControl, 56);
        hud.up = &makeHoldButton(s, "up", t, at(kBottomRight, {-kMargin, kMargin}, kPedal), "\u25B2", d.up, d.nothing2,
                                 kPedalUp, 56);
        // Shorter than the accelerator, 130 against 190, to leave room for the handbrake above it.
        hud.down = &makeHoldButton(s, "down", t, at(kBottomRight, {-kMargin * 2 - kPedal.x, kMargin}, {kPedal.x, 130}),
                                   "\u25BC", d.down, d.nothing2, kPedalDown, 56);
        // Sits above the brake pedal: the pedal ends at 24 + 130 = 154, and one more margin gives
        // the 178 used here.
        hud.handbrake = &makeHoldButton(s, "handbrake", t,
                                        at(kBottomRight, {-kMargin * 2 - kPedal.x, kMargin * 2 + 130}, {kPedal.x, 84}),
                                        "(P)", d.breakin, d.breakout, kControl, 40);
        hud.lights = &makeButton(s, "lights", c, at(kTopRight, {-kMargin, -kMargin}, kSmall), "\u2600", d.frontlights,
                                 kControl, 36);
        hud.camera = &makeButton(s, "camera", c, at(kTopRight, {-kMargin * 2 - kSmall.x, -kMargin}, kSmall), "\u25CE 1",
                                 d.camposchange, kControl, 30);
        states.lightsImage = hud.lights->getComponent<UiImage>();
        states.cameraLabel = labelOf(*hud.camera);

        hud.reload = &makeButton(s, "reload", c, at(kTopLeft, {kMargin, -kMargin}, {150, 64}), "Reload", a.reloadscene,
                                 uicolors::kButton, 26);
        labelByKey(*hud.reload, "relode");
        hud.leave = &makeButton(s, "leave", c, at(kTopLeft, {kMargin * 2 + 150, -kMargin}, {150, 64}), "exit", a.goout,
                                uicolors::kButton, 26);
        labelByKey(*hud.leave, "exit");

        // Icons where the word table has no word.
        // Beside the speed readout: the top of the screen is the scenes' own (race and mission boards).
        hud.recover = &makeButton(s, "recover", c, at(kBottom, {170, kMargin}, {84, 64}), "\u21BA", a.recover,
                                  uicolors::kButtonDark, 36);
        // A copy of its own for the two lambdas, which are called long after `a` has gone.
        auto horn = a.horn;
        hud.horn = &makeHoldButton(
            s, "horn", t, at(kBottomLeft, {kMargin, kMargin * 2 + kSteer.y}, {kSteer.x, 70}), "\u266A",
            [horn] { horn(true); }, [horn] { horn(false); }, kControl, 40);
        states.left = hud.left;
        states.right = hud.right;
        states.up = hud.up;
        states.down = hud.down;
        states.handbrake = hud.handbrake;
        states.horn = hud.horn;

        GameObject& speedPanel =
            makeCanvasPanel(s, "speedometer", c, at(kBottom, {0, kMargin}, {220, 70}), uicolors::kPanel);
        // Starts at the formatted zero, so the panel is not blank before the first speed is read.
        GameObject& speedText =
            makeText(s, "speed", &speedPanel.transform(), stretch(6), HudSpeedometer::format(0), 36, uicolors::kAccent);
        hud.speedText = speedText.getComponent<Text>();
        hud.speedometer = &speedText.addComponent<HudSpeedometer>();
        hud.speedometer->text = hud.speedText;
        hud.speedometer->speedMph = a.speedMph;
    }

    // Keys and a game controller drive through the same operations.
    auto& keys = canvas.addComponent<InputBindings>();
    InputBindings::Driving k;
    // Taken after the wrapping, so braking by key or controller sets the same state as the
    // on-screen pedal.
    k.accelerate = a.drive.up;
    k.brake = a.drive.down;
    k.pedalRelease = a.drive.nothing2;
    k.steerRight = a.drive.right;
    k.steerLeft = a.drive.left;
    k.steerRelease = a.drive.nothing1;
    k.handbrakeOn = a.drive.breakin;
    k.handbrakeOff = a.drive.breakout;
    k.lights = a.drive.frontlights;
    k.camera = a.drive.camposchange;
    k.hornOn = [horn = a.horn] { horn(true); };
    k.hornOff = [horn = a.horn] { horn(false); };
    k.recover = a.recover;
    keys.addDriving(k);
    hud.bindings = &keys;
    states.keys = &keys;
    // HudControls gets the same set as the bindings, so changes to `k` must be made before both
    // copies are taken.
    states.driving = k;

    // Copied by value because the pause menu keeps the lambda after this function returns.
    const DrivingControls d = a.drive;
    PauseParts pause = makePauseMenu(
        s, canvas.transform(), &keys,
        [d] {
            // Lets go of steering, pedals and handbrake in turn, skipping operations that were not
            // given. nothing2 is the wrapped one, so the braking state is cleared as well.
            for (const auto& letGo : {d.nothing1, d.nothing2, d.breakout})
                if (letGo) letGo();
        },
        a.goout, &states, canvasOrder + 50);
    // The menu's canvas order is 50 above the HUD's, 60 with the default of 10, which puts it over
    // the driving buttons.
    hud.pause = pause.pauseButton;
    hud.pauseMenu = pause.menu;
    return hud;
}

}  // namespace mivrel
