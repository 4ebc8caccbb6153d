// The main menu: the active car turning on a stand in a showroom, the score
// at the top left, Play with Garage and Free Score along the bottom, the
// options at the top right, share and rate at the bottom left, and the exit
// panel the back key brings up.
#include <string>

#include "content/models/car_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/textures/car_textures.h"
#include "content/ui_kit.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/imortalads.h"
#include "flow/mainmenu.h"
#include "flow/mainmenu_turntable.h"
#include "flow/options.h"
#include "flow/usersocialactivity.h"
#include "language/textonlanguagechanger.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

// Labels `control`'s text (its "Label" child, or itself) by key.
void labelByKey(GameObject& control, const std::string& key, bool multiline = false) {
    Text* t = labelOf(control);
    if (!t) return;
    auto& l = t->gameObject().addComponent<textonlanguagechanger>();
    l.whatami = key;
    l.multiline = multiline;
}

GameObject& staticBox(Scene& s, const std::string& name, Vec3 center, Vec3 size, Color color) {
    GameObject& g = s.createObject(name);
    MeshBuilder b;
    b.box(center, size);
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = b.build();
    Material m;
    m.color = color;
    r.materials = {m};
    r.isStatic = true;
    return g;
}

// The showroom: a dark floor, a round stand, and walls behind the car.
void buildShowroom(Scene& s) {
    GameObject& env = s.createObject("environment");
    auto& e = env.addComponent<Environment>();
    e.sky = &e.skyMaterial;
    e.ambient = {0.5f, 0.52f, 0.58f, 1};
    e.fogStart = 60;
    e.fogEnd = 220;

    staticBox(s, "floor", {0, -0.5f, 0}, {80, 1, 80}, {0.2f, 0.21f, 0.24f, 1});
    staticBox(s, "backwall", {0, 4, 14}, {60, 8, 0.5f}, {0.32f, 0.34f, 0.4f, 1});
    staticBox(s, "sidewall", {14, 4, 0}, {0.5f, 8, 60}, {0.28f, 0.3f, 0.36f, 1});
    staticBox(s, "lightstrip", {0, 6.5f, 13.7f}, {40, 0.25f, 0.1f}, {1, 0.95f, 0.85f, 1});
}

}  // namespace

void buildMainMenu(Scene& s) {
    buildShowroom(s);

    GameObject& sun = s.createObject("sun");
    sun.addComponent<Light>().intensity = 1.1f;
    sun.transform().setEulerAngles({48, -35, 0});

    // The stand turns; the ten car models stand on it, hidden until the menu
    // shows the active one.
    GameObject& stand = s.createObject("stand");
    {
        MeshBuilder b;
        b.cylinder({0, 0.04f, 0}, {0, 1, 0}, 3.4f, 0.08f, 48);
        auto& r = stand.addComponent<MeshRenderer>();
        r.mesh = b.build();
        Material m;
        m.color = {0.55f, 0.57f, 0.62f, 1};
        r.materials = {m};
    }
    stand.addComponent<MenuTurntable>();

    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.isMain = true;
    camera.fieldOfView = 42;
    camera.background = {0.12f, 0.13f, 0.16f, 1};
    cam.transform().setPosition({-4.6f, 1.9f, -5.4f});
    cam.transform().lookAt({0, 0.6f, 0});

    // The chase camera stays where it is (no position damping) and keeps
    // looking at the car the menu gives it, turning the sky and the sun.
    auto& chase = cam.addComponent<SmoothLookAtMain>();
    chase.mainmenu = true;
    chase.damping = 0;
    chase.rotationDamping = 10;
    chase.sunLight = &sun;

    auto& menu = cam.addComponent<mainmenu>();
    for (int car = 0; car < 10; ++car) {
        GameObject& model = makeCarModel(s, car, &stand.transform());
        model.setActive(false);
        menu.allplayercars.push_back(&model);
        Transform& t = model.transform();
        menu.allcarsbody.push_back(t.find("body") ? &t.find("body")->gameObject() : nullptr);
        auto wheel = [&](const char* name) { return t.find(name) ? &t.find(name)->gameObject() : nullptr; };
        menu.alltires1.push_back(wheel("wheelFL"));
        menu.alltires2.push_back(wheel("wheelFR"));
        menu.alltires3.push_back(wheel("wheelRL"));
        menu.alltires4.push_back(wheel("wheelRR"));
    }
    menu.car0colors = carColorTextures(0);
    menu.car1colors = carColorTextures(1);
    menu.car2colors = carColorTextures(2);
    menu.car3colors = carColorTextures(3);
    menu.car4colors = carColorTextures(4);
    menu.car5colors = carColorTextures(5);
    menu.car7colors = carColorTextures(7);
    menu.car8colors = carColorTextures(8);
    menu.cartires = tyreTextures();
    menu.carstyles = styleTextures();

    makeSoundObject(s, true);
    // The run's advertising object; the copy a later visit brings goes at once.
    s.createObject("imortalads").addComponent<imortalads>();
    auto& social = s.createObject("usersocialactivity").addComponent<usersocialactivity>();

    // ------------------------------------------------------------ canvas
    GameObject& canvas = makeCanvas(s, "menucanvas");
    Transform* root = &canvas.transform();

    GameObject& scorePanel = makeCanvasPanel(s, "scorepanel", root, at(kTopLeft, {24, -24}, {270, 68}));
    makeImage(s, "coin", &scorePanel.transform(), at(kLeft, {16, 0}, {42, 42}), discTexture(), uicolors::kAccent);
    GameObject& score = makeText(s, "allscoretext", &scorePanel.transform(), at(kLeft, {72, 0}, {186, 60}), "0", 36,
                                 uicolors::kText, TextAlign::MiddleLeft);
    menu.allscoretext = score.getComponent<Text>();

    GameObject& title = makeText(s, "title", root, at(kTop, {0, -22}, {520, 72}), "MIVREL", 56, uicolors::kText);
    title.getComponent<Text>()->bold = true;
    title.getComponent<Text>()->shadow = true;

    GameObject& garageButton = makeButton(s, "garagebutton", root, at(kBottom, {-330, 40}, {250, 84}), "Garage",
                                          [&menu] { menu.garage(); }, uicolors::kButtonDark, 32);
    labelByKey(garageButton, "garage");
    GameObject& playButton = makeButton(s, "playbutton", root, at(kBottom, {0, 34}, {340, 100}), "Play",
                                        [&menu] { menu.play(); }, uicolors::kButton, 42);
    labelByKey(playButton, "play");
    GameObject& moreButton = makeButton(s, "morescore", root, at(kBottom, {330, 40}, {250, 84}), "Free Score",
                                        [&menu] { menu.domorescore(); }, uicolors::kGood, 30);
    labelByKey(moreButton, "morescore");
    moreButton.setActive(false);
    menu.morescore = &moreButton;

    GameObject& rateButton = makeButton(s, "ratebutton", root, at(kBottomLeft, {24, 24}, {150, 56}), "rate",
                                        [&social] { social.ratenow(); }, uicolors::kButtonDark, 26);
    labelByKey(rateButton, "rate");
    GameObject& shareButton = makeButton(s, "sharebutton", root, at(kBottomLeft, {24, 92}, {150, 56}), "share",
                                         [&social] { social.sharenow(); }, uicolors::kButtonDark, 26);
    labelByKey(shareButton, "share");

    // The options panel: the two sound switches and OK.
    auto& opts = s.createObject("options").addComponent<options>();
    GameObject& optionsButton = makeButton(s, "optionsbutton", root, at(kTopRight, {-24, -24}, {210, 64}), "Options",
                                           [&opts] { opts.optionclick(); }, uicolors::kButtonDark, 28);
    labelByKey(optionsButton, "options");
    GameObject& optionsPanel = makeCanvasPanel(s, "optionspanel", root, at(kCenter, {0, 20}, {560, 340}));
    Transform* op = &optionsPanel.transform();
    labelByKey(makeText(s, "optionstitle", op, at(kTop, {0, -20}, {500, 56}), "Options", 36), "options");
    GameObject& music = makeToggle(s, "backsound", op, at(kCenter, {-10, 50}, {420, 56}), "bacground music");
    labelByKey(music, "backsound");
    GameObject& sound = makeToggle(s, "gamesound", op, at(kCenter, {-10, -20}, {420, 56}), "game sound");
    labelByKey(sound, "gamesound");
    opts.backsound = music.getComponent<Toggle>();
    opts.gamesound = sound.getComponent<Toggle>();
    opts.backsound->onValueChanged = [&opts](bool) { opts.toggleclick(0); };
    opts.gamesound->onValueChanged = [&opts](bool) { opts.toggleclick(1); };
    labelByKey(makeButton(s, "okbutton", op, at(kBottom, {0, 24}, {220, 70}), "OK", [&opts] { opts.okclick(); }), "ok");
    optionsPanel.setActive(false);
    opts.optionspanel = &optionsPanel;

    // The exit panel: over a dimmed screen, so nothing else can be pressed.
    GameObject& exitPanel = makeCanvasPanel(s, "exitpanel", root, stretch(), {0, 0, 0, 0.55f}, false);
    GameObject& dialog = makeCanvasPanel(s, "exitdialog", &exitPanel.transform(), at(kCenter, {0, 0}, {600, 270}));
    Transform* d = &dialog.transform();
    labelByKey(makeText(s, "exitconfirm", d, at(kTop, {0, -36}, {560, 70}), "want to exit the game?", 34), "exitconfirm");
    labelByKey(makeButton(s, "exitbutton", d, at(kBottom, {-130, 30}, {220, 76}), "exit", [&menu] { menu.doexit(); },
                          uicolors::kBad),
               "exit");
    labelByKey(makeButton(s, "cancelbutton", d, at(kBottom, {130, 30}, {220, 76}), "cancel",
                          [&menu] { menu.cancelexit(); }, uicolors::kButtonDark),
               "cancel");
    exitPanel.setActive(false);
    menu.exitpanel = &exitPanel;
}

}  // namespace mivrel
