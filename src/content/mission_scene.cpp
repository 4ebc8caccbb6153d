/*
 * Assembles what mission scenes have in common. makeMissionBase makes the world, cars, gamemanager
 * and camera; makeMissionUi makes the canvas that the button and readout helpers hang things on.
 * makeAssistView comes after both, because it puts its script on the base's camera and its button
 * and keys on the UI. The caller holds the two structs and passes them on, and their pointers
 * refer to objects of the scene.
 */
#include "content/mission_scene.h"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "content/driving_scene_kit.h"
#include "content/models/model_kit.h"
#include "content/models/world_models.h"
#include "content/sounds/sounds.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/clicksound.h"
#include "flow/errorpanel.h"
#include "language/textonlanguagechanger.h"
#include "missions/top_down_assist.h"
#include "platform/input/input_bindings.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "racing/gamemanager.h"

namespace mivrel {

MissionBase makeMissionBase(Scene& s, Vec3 start, float yaw) {
    MissionBase base;
    base.sun = &makeSkyAndSun(s, &base.environment);
    makeSoundObject(s, true);

    // Must come before makeDrivingSetup, which reads the root and model of each car straight away.
    makePlayerCars(s, start, yaw, base.cars);

    // The player's place is 0.05 above the point where the waiting cars stand.
    gamemanager& gm = makeDrivingSetup(s, base.cars, start + Vec3{0, 0.05f, 0});
    base.setup = &gm;

    // The camera sits further back and higher than the kit's defaults: 8 and 4 instead of 7 and
    // 3.2.
    const ChaseCamera view = makeChaseCamera(s, gm, *base.sun, start, 600, 8, 4);
    base.camera = view.object;
    base.chase = view.chase;
    return base;
}

MissionUi makeMissionUi(Scene& s) {
    MissionUi ui;
    GameObject& canvas = makeCanvas(s, "mission hud", 20);
    ui.canvas = &canvas;
    GameObject& panel = makeCanvasPanel(s, "infopanel", &canvas.transform(), at(kTop, {0, -104}, {560, 64}));
    GameObject& text = makeText(s, "infotext", &panel.transform(), stretch(12, 4, 12, 4), "", 30, uicolors::kAccent);
    text.getComponent<Text>()->bold = true;
    panel.addComponent<errorpanel>();
    panel.setActive(false);
    ui.infopanel = &panel;
    ui.infotext = text.getComponent<Text>();
    // Other helpers add their keys to this one component; makeAssistView uses it without a null
    // check.
    ui.keys = &canvas.addComponent<InputBindings>();
    return ui;
}

GameObject& makeMissionButton(Scene& s, MissionUi& ui, const std::string& name, UiPlace place, const std::string& label,
                              const std::string& languageKey, std::function<void()> onClick, Color color,
                              int fontSize) {
    // The click sound plays even when no onClick was given.
    GameObject& b = makeButton(
        s, name, &ui.canvas->transform(), place, label,
        [fn = std::move(onClick)] {
            playClickSound();
            if (fn) fn();
        },
        color, fontSize);
    // Without a language key the label gets no language component and keeps the text passed in, as
    // the assist button's does.
    if (!languageKey.empty())
        if (Text* l = labelOf(b)) l->gameObject().addComponent<textonlanguagechanger>().whatami = languageKey;
    return b;
}

// Caption and value share one plate, aligned left and right. The returned Text is the value, which
// starts at "0" and is the caller's to update.
Text& makeMissionReadout(Scene& s, MissionUi& ui, const std::string& name, UiPlace place, const std::string& caption) {
    GameObject& plate = makeCanvasPanel(s, name + "plate", &ui.canvas->transform(), place, uicolors::kPanel);
    makeText(s, name + "caption", &plate.transform(), stretch(10, 4, 10, 4), caption, 22, uicolors::kTextDim,
             TextAlign::MiddleLeft);
    GameObject& value =
        makeText(s, name, &plate.transform(), stretch(10, 4, 12, 4), "0", 34, uicolors::kText, TextAlign::MiddleRight);
    Text& t = *value.getComponent<Text>();
    t.bold = true;
    return t;
}

namespace {

// The outline drawn over the car in the assist view: four bars of its frame
// and four wheels, unit boxes the assist script sizes (and turns).
GameObject& makeAssistOutline(Scene& s) {
    // Static, so the mesh is built on the first call and shared by all eight parts and by later
    // outlines.
    static MeshPtr unit = [] {
        MeshBuilder b;
        b.box({0, 0, 0}, {1, 0.04f, 1});
        return b.build();
    }();
    GameObject& root = s.createObject("assistoutline");
    const Material frame = kit::glowing({0.35f, 0.95f, 1.0f, 1});
    const Material wheel = kit::glowing({1.0f, 0.78f, 0.15f, 1});
    for (int i = 0; i < 4; ++i) kit::part(s, "frame" + std::to_string(i), &root.transform(), unit, {frame});
    // A wheel turns as it steers; its shape, a child, takes the wheel's size.
    for (int i = 0; i < 4; ++i) {
        GameObject& w = s.createObject("wheel" + std::to_string(i), &root.transform());
        kit::part(s, "shape", &w.transform(), unit, {wheel});
    }
    root.setActive(false);
    return root;
}

}  // namespace

TopDownAssist& makeAssistView(Scene& s, MissionBase& base, MissionUi& ui) {
    auto& assist = base.camera->addComponent<TopDownAssist>();
    assist.chase = base.chase;
    assist.outline = &makeAssistOutline(s);
    // Both lambdas below keep this pointer, so the button and the key bindings must not be used
    // once the camera's component is gone.
    TopDownAssist* a = &assist;
    // Under the lights and camera-distance buttons of the driving HUD.
    makeMissionButton(
        s, ui, "assistbutton", at(kTopRight, {-24, -100}, {120, 64}), "\u25A3 TOP", "", [a] { a->toggle(); },
        {0.16f, 0.18f, 0.24f, 0.8f}, 22);
    // T and the left shoulder button call the same toggle as the on-screen button, so the view can
    // be switched on with one and off with another.
    ui.keys->addAction({InputCode::key(SDLK_t), InputCode::padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
                       [a] { a->toggle(); });
    return assist;
}

}  // namespace mivrel
