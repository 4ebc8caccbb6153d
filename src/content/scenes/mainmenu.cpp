// The main menu: the active car turning on a stand in a city square, the score
// at the top left, Play with Garage and Free Score along the bottom, the
// options at the top right, share and rate at the bottom left, and the exit
// panel the back key brings up.
#include <string>

#include "content/look_tables.h"
#include "content/models/car_models.h"
#include "content/models/model_kit.h"
#include "content/models/world_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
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

// The square the car stands in: a paved plaza before a street of shops
// and towers, with the sky behind. Returns the sun.
GameObject& buildPlaza(Scene& s) {
    Environment* env = nullptr;
    GameObject& sun = makeSkyAndSun(s, &env);
    env->fogStart = 90;
    env->fogEnd = 420;

    makeGround(s, {0, 0, 0}, {420, 420}, Surface::Asphalt);
    makePavement(s, {0, 0, 0}, {26, 26});
    makeRoad(s, {-160, 0, 22}, {160, 0, 22}, 14, RoadKind::FourLane);
    makePavement(s, {0, 0, 34}, {320, 8});
    const float heights[] = {14, 32, 20, 46, 18, 38, 24, 12, 28};
    for (int i = 0; i < 9; ++i) {
        float x = -96.0f + 24.0f * i;
        makeBuilding(s, {x, 0, 50}, {20, heights[i], 18}, i % 6);
        makeStreetLamp(s, {x + 12, 0, 31}, 180);
    }
    for (int i = 0; i < 8; ++i) makeTree(s, {-84.0f + 24.0f * i, 0.15f, 35}, 6.5f);
    return sun;
}

}  // namespace

void buildMainMenu(Scene& s) {
    GameObject& sun = buildPlaza(s);

    // The stand turns; the ten car models stand on it, hidden until the menu
    // shows the active one.
    GameObject& stand = s.createObject("stand");
    {
        MeshBuilder b;
        b.cylinder({0, 0.2f, 0}, {0, 1, 0}, 3.0f, 0.1f, 56);
        kit::addRenderer(stand, b.build(), {kit::glossy(kit::rgb(38, 40, 48), 0.6f)});
        MeshBuilder rim;
        rim.cylinder({0, 0.17f, 0}, {0, 1, 0}, 3.12f, 0.06f, 56);
        kit::addRenderer(s.createObject("standrim", &stand.transform()), rim.build(),
                         {kit::glowing(kit::rgb(255, 184, 40))});
    }
    // Turned so that the car shows its front to the camera in its first seconds.
    stand.transform().setEulerAngles({0, 200, 0});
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
        model.transform().setLocalPosition({0, 0.25f, 0});  // on the stand's top
        model.setActive(false);
        menu.allplayercars.push_back(&model);
        addCarLookParts(menu, model.transform());
    }
    setCarLookTextures(menu);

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

    GameObject& garageButton = makeButton(
        s, "garagebutton", root, at(kBottom, {-330, 40}, {250, 84}), "Garage", [&menu] { menu.garage(); },
        uicolors::kButtonDark, 32);
    labelByKey(garageButton, "garage");
    GameObject& playButton = makeButton(
        s, "playbutton", root, at(kBottom, {0, 34}, {340, 100}), "Play", [&menu] { menu.play(); }, uicolors::kButton,
        42);
    labelByKey(playButton, "play");
    GameObject& moreButton = makeButton(
        s, "morescore", root, at(kBottom, {330, 40}, {250, 84}), "Free Score", [&menu] { menu.domorescore(); },
        uicolors::kGood, 30);
    labelByKey(moreButton, "morescore");
    moreButton.setActive(false);
    menu.morescore = &moreButton;

    GameObject& rateButton = makeButton(
        s, "ratebutton", root, at(kBottomLeft, {24, 24}, {150, 56}), "rate", [&social] { social.ratenow(); },
        uicolors::kButtonDark, 26);
    labelByKey(rateButton, "rate");
    GameObject& shareButton = makeButton(
        s, "sharebutton", root, at(kBottomLeft, {24, 92}, {150, 56}), "share", [&social] { social.sharenow(); },
        uicolors::kButtonDark, 26);
    labelByKey(shareButton, "share");

    // The options panel: the two sound switches and OK.
    auto& opts = s.createObject("options").addComponent<options>();
    GameObject& optionsButton = makeButton(
        s, "optionsbutton", root, at(kTopRight, {-24, -24}, {210, 64}), "Options", [&opts] { opts.optionclick(); },
        uicolors::kButtonDark, 28);
    labelByKey(optionsButton, "options");
    // Over a dimmed screen, which takes the clicks meant for the menu under it.
    GameObject& optionsPanel = makeCanvasPanel(s, "optionspanel", root, stretch(), {0, 0, 0, 0.55f}, false);
    GameObject& optionsBox =
        makeCanvasPanel(s, "optionsbox", &optionsPanel.transform(), at(kCenter, {0, 20}, {560, 340}));
    Transform* op = &optionsBox.transform();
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
    labelByKey(makeText(s, "exitconfirm", d, at(kTop, {0, -36}, {560, 70}), "want to exit the game?", 34),
               "exitconfirm");
    labelByKey(
        makeButton(
            s, "exitbutton", d, at(kBottom, {-130, 30}, {220, 76}), "exit", [&menu] { menu.doexit(); }, uicolors::kBad),
        "exit");
    labelByKey(makeButton(
                   s, "cancelbutton", d, at(kBottom, {130, 30}, {220, 76}), "cancel", [&menu] { menu.cancelexit(); },
                   uicolors::kButtonDark),
               "cancel");
    exitPanel.setActive(false);
    menu.exitpanel = &exitPanel;
}

}  // namespace mivrel
