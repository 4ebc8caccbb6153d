// The garage: ten cars on turntables in a row, 3 units apart along x, a
// camera riding on the object that carries the garage script, and the
// screen around them: score, back button, arrows, the car's price and
// ratings, the buy and activate buttons, the three panels of look items
// with their price labels, and the seven message panels.
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include <string>

#include "content/garage_tables.h"
#include "content/models/car_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/textures/car_textures.h"
#include "content/ui_kit.h"
#include "flow/errorpanel.h"
#include "garage/car_catalogue.h"
#include "garage/garage.h"
#include "language/multiLang.h"
#include "language/textonlanguagechanger.h"
#include "platform/input/input_bindings.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

constexpr float kCarSpacing = 3;  // along x, car 0 at x = 0

// A text labelled through the language table when the scene starts.
GameObject& label(Scene& s, const std::string& name, Transform* parent, UiPlace place, const std::string& key,
                  int fontSize, Color color = uicolors::kText, TextAlign align = TextAlign::MiddleCenter) {
    GameObject& g = makeText(s, name, parent, place, key, fontSize, color, align);
    g.addComponent<textonlanguagechanger>().whatami = key;
    return g;
}

// A button whose caption comes from the language table.
GameObject& labelledButton(Scene& s, const std::string& name, Transform* parent, UiPlace place, const std::string& key,
                           std::function<void()> onClick, Color color = uicolors::kButton, int fontSize = 26) {
    GameObject& b = makeButton(s, name, parent, place, key, std::move(onClick), color, fontSize);
    if (Text* t = labelOf(b)) t->gameObject().addComponent<textonlanguagechanger>().whatami = key;
    return b;
}

MeshRenderer& addRenderer(GameObject& g, MeshPtr mesh, std::vector<Material> materials) {
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(materials);
    return r;
}

Material plain(Color c) {
    Material m;
    m.color = c;
    return m;
}

void buildRoom(Scene& s) {
    GameObject& env = s.createObject("environment");
    auto& e = env.addComponent<Environment>();
    e.ambient = {0.55f, 0.56f, 0.6f, 1};
    e.fogStart = 60;
    e.fogEnd = 160;
    e.fogColor = {0.16f, 0.17f, 0.2f, 1};

    GameObject& sun = s.createObject("light");
    sun.addComponent<Light>().intensity = 0.9f;
    sun.transform().setEulerAngles({50, 25, 0});

    // Showroom floor, a back wall and a ceiling strip of lamps.
    const float mid = kCarSpacing * (kCarCount - 1) / 2;
    GameObject& floor = s.createObject("floor");
    {
        MeshBuilder b;
        b.box({mid, -0.05f, 0}, {kCarSpacing * kCarCount + 30, 0.1f, 40}, BoxUv::tiled(2));
        addRenderer(floor, b.build(), {plain({0.24f, 0.25f, 0.28f, 1})}).isStatic = true;
    }
    GameObject& wall = s.createObject("backwall");
    {
        MeshBuilder b;
        b.box({mid, 4, 7}, {kCarSpacing * kCarCount + 30, 8, 0.3f});
        addRenderer(wall, b.build(), {plain({0.5f, 0.53f, 0.6f, 1})}).isStatic = true;
    }
    // A lit strip along the foot of the wall.
    GameObject& stripe = s.createObject("wallstripe");
    {
        MeshBuilder b;
        b.box({mid, 0.15f, 6.8f}, {kCarSpacing * kCarCount + 30, 0.3f, 0.1f});
        Material m = plain({1.0f, 0.62f, 0.12f, 1});
        m.unlit = true;
        addRenderer(stripe, b.build(), {m}).isStatic = true;
    }
}

// The turntable car i stands on; the garage turns the one on view.
GameObject& buildTurntable(Scene& s, int car) {
    GameObject& plane = s.createObject("mainplane" + std::to_string(car));
    plane.transform().setPosition({kCarSpacing * car, 0, 0});
    MeshBuilder b;
    b.cylinder({0, 0.04f, 0}, {0, 1, 0}, 1.35f, 0.08f, 40);
    addRenderer(plane, b.build(), {plain({0.2f, 0.21f, 0.24f, 1})});
    return plane;
}

GameObject* part(GameObject& model, const char* name) {
    Transform* t = model.transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

// The body and wheels of each model into the look tables, and the look
// textures every car can wear.
void fillLookTables(garage& g, const std::vector<GameObject*>& models) {
    std::vector<GameObject*>* wheels[4] = {&g.alltires1, &g.alltires2, &g.alltires3, &g.alltires4};
    const char* wheelNames[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    for (GameObject* m : models) {
        g.allcars.push_back(part(*m, "body"));
        for (int w = 0; w < 4; ++w) wheels[w]->push_back(part(*m, wheelNames[w]));
    }
    std::vector<Texture>* colours[kCarCount] = {&g.car0colors, &g.car1colors, &g.car2colors, &g.car3colors,
                                                &g.car4colors, &g.car5colors, &g.car6colors, &g.car7colors,
                                                &g.car8colors, &g.car9colors};
    for (int car = 0; car < kCarCount; ++car) *colours[car] = carColorTextures(car);
    g.cartires = tyreTextures();
    g.carstyles = styleTextures();
}

// The swatch colours of the colour buttons, in catalogue order.
std::vector<Color> swatchColours() {
    return {{0.95f, 0.95f, 0.95f, 1}, {0.08f, 0.08f, 0.09f, 1}, {0.85f, 0.12f, 0.12f, 1},
            {0.97f, 0.84f, 0.15f, 1}, {0.2f, 0.7f, 0.25f, 1},   {0.15f, 0.35f, 0.9f, 1},
            {0.55f, 0.2f, 0.75f, 1},  {0.98f, 0.5f, 0.1f, 1},   {0.55f, 0.56f, 0.58f, 1}};
}

struct Ui {
    Scene& s;
    garage& g;
    GameObject& canvas;
};

void buildTopBar(Ui& ui) {
    Scene& s = ui.s;
    garage& g = ui.g;
    Transform* c = &ui.canvas.transform();
    labelledButton(
        s, "backbutton", c, at(kTopLeft, {16, -16}, {190, 56}), "mainmenu", [&g] { g.mainmenu(); },
        uicolors::kButtonDark);
    label(s, "title", c, at(kTop, {-200, -16}, {300, 56}), "garage", 40, uicolors::kAccent);
    GameObject& score = makeCanvasPanel(s, "scorepanel", c, at(kTop, {80, -16}, {220, 56}));
    g.allscoretext =
        makeText(s, "allscoretext", &score.transform(), stretch(8), "$ 0", 30, uicolors::kAccent).getComponent<Text>();
}

void buildStats(Ui& ui) {
    Scene& s = ui.s;
    garage& g = ui.g;
    GameObject& panel = makeCanvasPanel(s, "statspanel", &ui.canvas.transform(), at(kLeft, {16, 40}, {250, 220}));
    struct Row {
        const char* key;
        Text* garage::*field;
    };
    const Row rows[] = {{"speed", &garage::speedtext},
                        {"accele", &garage::accelerationtext},
                        {"break", &garage::breaktext},
                        {"stear", &garage::steartext}};
    // Arabic reads from the right: the word first, on the right, its number after it.
    const bool rtl = multiLang::instace && multiLang::instace->langint == 1;
    const Vec2 wordAt = rtl ? kTopRight : kTopLeft, numberAt = rtl ? kTopLeft : kTopRight;
    const float wordX = rtl ? -16 : 16, numberX = rtl ? 16 : -16;
    float y = -18;
    for (const Row& r : rows) {
        label(s, std::string(r.key) + "label", &panel.transform(), at(wordAt, {wordX, y}, {150, 40}), r.key, 24,
              uicolors::kTextDim, rtl ? TextAlign::MiddleRight : TextAlign::MiddleLeft);
        g.*r.field = makeText(s, std::string(r.key) + "text", &panel.transform(), at(numberAt, {numberX, y}, {70, 40}),
                              "0", 28, uicolors::kText, rtl ? TextAlign::MiddleLeft : TextAlign::MiddleRight)
                         .getComponent<Text>();
        y -= 48;
    }
}

void buildCarButtons(Ui& ui) {
    Scene& s = ui.s;
    garage& g = ui.g;
    Transform* c = &ui.canvas.transform();
    makeButton(
        s, "breviuscar", c, at(kBottomLeft, {290, 24}, {80, 80}), "<", [&g] { g.breviuscar(); }, uicolors::kButtonDark,
        44);
    makeButton(
        s, "nextcar", c, at(kBottomRight, {-440, 24}, {80, 80}), ">", [&g] { g.nextcar(); }, uicolors::kButtonDark, 44);

    // A car not owned shows its price and the buy button; an owned car that
    // is not active the activate button, in the same place.
    g.carbrice = makeText(s, "carbrice", c, at(kBottom, {-75, 96}, {260, 48}), "$ 0", 34, uicolors::kAccent)
                     .getComponent<Text>();
    g.carbuybutton = &labelledButton(
        s, "carbuybutton", c, at(kBottom, {-75, 24}, {240, 64}), "buy", [&g] { g.buycar(); }, uicolors::kGood, 30);
    g.activecarbutton = &labelledButton(
        s, "activecarbutton", c, at(kBottom, {-75, 24}, {300, 64}), "active", [&g] { g.activatecar(); },
        uicolors::kButton, 28);
    g.activecarbutton->setActive(false);
}

// One item button of a panel: its picture, and its price label below it.
void buildItemButton(Ui& ui, Transform* panel, int item, Vec2 cell, void (garage::*options)(int)) {
    Scene& s = ui.s;
    garage& g = ui.g;
    const LookItem& it = lookItem(item);
    GameObject& b = makeButton(
        s, std::string("item") + std::to_string(item), panel, at(kTopLeft, cell, {84, 96}), "",
        [&g, item, options] { (g.*options)(item); }, uicolors::kButtonDark, 16);
    Transform* bt = &b.transform();
    switch (it.kind) {
        case LookKind::Colour:
            makeCanvasPanel(s, "swatch", bt, at(kTop, {0, -8}, {64, 56}), g.allcolors[static_cast<size_t>(it.value)]);
            break;
        case LookKind::Tyres:
            makeImage(s, "tyre", bt, at(kTop, {0, -6}, {60, 60}), g.cartires[static_cast<size_t>(it.value)]);
            break;
        case LookKind::Style:
            makeCanvasPanel(s, "base", bt, at(kTop, {0, -8}, {64, 56}), {0.85f, 0.86f, 0.9f, 1}, false);
            makeImage(s, "style", bt, at(kTop, {0, -8}, {64, 56}), g.carstyles[static_cast<size_t>(it.value)]);
            break;
    }
    GameObject& price = makeText(s, it.priceLabel, bt, at(kBottom, {0, 2}, {84, 26}), "$ " + std::to_string(it.price),
                                 17, uicolors::kAccent);
    g.*garage::priceLabelField(item) = &price;
}

GameObject& buildItemPanel(Ui& ui, Transform* parent, const std::string& name, int first, int count,
                           void (garage::*options)(int)) {
    GameObject& panel = ui.s.createObject(name, parent);
    auto& r = panel.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    for (int i = 0; i < count; ++i) {
        Vec2 cell{float(12 + (i % 4) * 92), float(-12 - (i / 4) * 102)};
        buildItemButton(ui, &panel.transform(), first + i, cell, options);
    }
    return panel;
}

void buildItemPanels(Ui& ui) {
    Scene& s = ui.s;
    garage& g = ui.g;
    Transform* c = &ui.canvas.transform();
    GameObject& side = makeCanvasPanel(s, "itemspanel", c, at(kTopRight, {-16, -84}, {400, 620}));
    Transform* st = &side.transform();
    labelledButton(s, "colorbutton", st, at(kTopLeft, {12, -10}, {120, 48}), "colors", [&g] { g.colorbutton(); });
    labelledButton(s, "wheelbutton", st, at(kTop, {0, -10}, {120, 48}), "wheels", [&g] { g.wheelbutton(); });
    labelledButton(s, "stylebutton", st, at(kTopRight, {-12, -10}, {120, 48}), "style", [&g] { g.stylebutton(); });

    GameObject& area = s.createObject("itemarea", st);
    auto& r = area.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, -68};
    r.anchoredPosition = {0, -34};
    Transform* at_ = &area.transform();
    g.colorscroll = &buildItemPanel(ui, at_, "colorscroll", kFirstColourItem, kColourItems, &garage::coloritemoptions);
    g.wheelscroll = &buildItemPanel(ui, at_, "wheelscroll", kFirstTyreItem, kTyreItems, &garage::tireitemoptions);
    g.stylescroll = &buildItemPanel(ui, at_, "stylescroll", kFirstStyleItem, kStyleItems, &garage::styleitemoptions);
    g.wheelscroll->setActive(false);
    g.stylescroll->setActive(false);

    g.buyitembutton = &labelledButton(
        s, "buyitembutton", c, at(kBottomRight, {-136, 24}, {200, 60}), "buy", [&g] { g.buyitem(); }, uicolors::kGood,
        28);
    g.buyitembutton->setActive(false);
}

// The seven message panels, each in its own row so that any of them can
// show together (a refusal with "change done", a purchase after a refusal)
// without one covering another.
void buildMessages(Ui& ui) {
    Scene& s = ui.s;
    garage& g = ui.g;
    GameObject* garage::*fields[7] = {&garage::error1, &garage::error2, &garage::error3, &garage::error4,
                                      &garage::error5, &garage::error6, &garage::error7};
    const Color tint[7] = {uicolors::kBad, uicolors::kBad, uicolors::kGood, uicolors::kGood,
                           uicolors::kBad, uicolors::kBad, uicolors::kBad};
    for (int i = 0; i < 7; ++i) {
        std::string key = "error" + std::to_string(i + 1);
        GameObject& panel = makeCanvasPanel(s, key, &ui.canvas.transform(), at(kTop, {-75, -84 - 44.0f * i}, {540, 40}),
                                            {0.06f, 0.07f, 0.1f, 0.92f});
        label(s, "text", &panel.transform(), stretch(10, 2, 10, 2), key, 22, tint[i]);
        panel.addComponent<errorpanel>();
        panel.setActive(false);
        g.*fields[i] = &panel;
    }
}

}  // namespace

void buildGarage(Scene& s) {
    makeSoundObject(s, true);
    buildRoom(s);

    GameObject& rig = s.createObject("garage");
    garage& g = rig.addComponent<garage>();

    std::vector<GameObject*> models;
    for (int car = 0; car < kCarCount; ++car) {
        GameObject& plane = buildTurntable(s, car);
        g.mainplanes.push_back(&plane);
        GameObject& model = makeCarModel(s, car, &plane.transform());
        // Front three-quarters towards the camera.
        model.transform().setLocalEulerAngles({0, 205, 0});
        models.push_back(&model);
    }
    fillLookTables(g, models);

    for (const GarageCar& c : garageCars()) {
        g.carprices.push_back(c.price);
        g.speeds.push_back(c.speed);
        g.accelerations.push_back(c.acceleration);
        g.breaks.push_back(c.brakes);
        g.stears.push_back(c.steering);
    }
    g.allcolors = swatchColours();

    // The camera rides on the garage object, in front of the row so that the
    // next car stands to the right; the car on view sits left of the middle,
    // clear of the item panels, with its neighbours at the edges.
    GameObject& cam = s.createObject("Main Camera", &rig.transform());
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.isMain = true;
    camera.fieldOfView = 40;
    camera.background = {0.16f, 0.17f, 0.2f, 1};
    cam.transform().setLocalPosition({0.9f, 2.1f, -7.6f});
    cam.transform().lookAt({0.9f, 0.45f, 0});

    GameObject& canvas = makeCanvas(s, "canvas");
    Ui ui{s, g, canvas};
    buildTopBar(ui);
    buildStats(ui);
    buildCarButtons(ui);
    buildItemPanels(ui);
    buildMessages(ui);

    // On a keyboard or a controller the arrows step along the row too.
    auto& keys = canvas.addComponent<InputBindings>();
    keys.addAction(
        {InputCode::key(SDLK_LEFT), InputCode::key(SDLK_a), InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
        [&g] { g.breviuscar(); });
    keys.addAction(
        {InputCode::key(SDLK_RIGHT), InputCode::key(SDLK_d), InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
        [&g] { g.nextcar(); });
}

}  // namespace mivrel
