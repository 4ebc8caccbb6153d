/*
 * Builds the pause panel with its buttons and switches, and runs the paused state behind it.
 * Whether play is stopped is kept in one flag, which moves together with the global time scale,
 * the driving key bindings and the panel's visibility. The pause button, the pause key and a loss
 * of focus lead into the same pause step, and the key steps back from options to box to play.
 * Switches write straight through to the saved settings, the sound or the HUD, and are refilled
 * from there when the options open.
 */
#include "content/pause_menu.h"

#include "content/game_text.h"
#include "content/hud_controls.h"
#include "content/key_options.h"
#include "content/ui_kit.h"
#include "language/textonlanguagechanger.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "progress/alldata.h"

namespace mivrel {

namespace {

// The text is handed to a language component on the label's own object, with the key as its
// `whatami`; a control without a label is left as it is.
void labelByKey(GameObject& control, const char* key) {
    if (Text* label = labelOf(control)) label->gameObject().addComponent<textonlanguagechanger>().whatami = key;
}

// The music of the scene: the first source of the sound object.
AudioSource* sceneMusic() {
    GameObject* g = Engine::get().findWithTag("sound");
    return g ? g->getComponent<AudioSource>() : nullptr;
}

}  // namespace

void PauseMenu::pause() {
    // Focus can be lost while the menu is already open; returning here keeps the options page on
    // screen and avoids releasing the controls twice.
    if (paused_) return;
    paused_ = true;
    gameTime().timeScale = 0;
    if (releaseControls) releaseControls();
    if (drivingKeys) drivingKeys->enabled = false;
    if (panel) panel->setActive(true);
    // This also switches the box on, so each pause opens on the first page even if the options
    // were showing last time.
    hideOptions();
}

void PauseMenu::resume() {
    if (!paused_) return;
    paused_ = false;
    // The scale goes back to 1 and not to an earlier value, so a slow-motion scale set before the
    // pause would not survive it.
    gameTime().timeScale = 1;
    if (drivingKeys) drivingKeys->enabled = true;
    hideOptions();
    if (panel) panel->setActive(false);
}

void PauseMenu::showOptions() {
    if (!optionsPanel) return;
    if (alldata* d = alldata::Instance) {
        // The switches are built with fixed starting values, so they show the real state only once
        // it is copied in here. Without saved data or a HUD, the switches concerned keep what they
        // last showed.
        if (gameSoundToggle) gameSoundToggle->setIsOn(d->gamesound, false);
        if (musicToggle) musicToggle->setIsOn(d->backsound, false);
    }
    if (hud && twoSideToggle) twoSideToggle->setIsOn(hud->twoSide(), false);
    if (hud && autoAccelToggle) autoAccelToggle->setIsOn(hud->autoAccelerate(), false);
    if (keyOptions) keyOptions->refresh();
    optionsPanel->setActive(true);
    if (box) box->setActive(false);
}

// Box and options take turns under the same panel. Switching the box on while the panel is hidden
// shows nothing, which lets resume() call this too.
void PauseMenu::hideOptions() {
    if (optionsPanel) optionsPanel->setActive(false);
    if (box) box->setActive(true);
}

void PauseMenu::leaveGame() {
    resume();  // the clock runs again in the next scene
    if (leave) leave();
}

void PauseMenu::update() {
    InputSystem& in = Engine::get().input();
    if (in.focusLostThisFrame()) pause();
    // While a driving key is being chosen, the pause key is ignored here, so pressing it does not
    // close the options halfway through the choice.
    if (!in.pauseKeyDown() || (keyOptions && keyOptions->choosing())) return;
    if (!paused_) pause();
    else if (optionsPanel && optionsPanel->activeSelf()) hideOptions();
    else resume();
}

void PauseMenu::onDestroy() {
    // The time scale outlives this menu; if the menu is destroyed while paused, the next scene
    // would otherwise start with its clock at 0.
    if (paused_) gameTime().timeScale = 1;
}

// The buttons hold a plain pointer to the menu component. The pause button sits on the caller's
// HUD and not on this canvas, so the menu must live as long as that button can be pressed.
PauseParts makePauseMenu(Scene& s, Transform& hud, InputBindings* drivingKeys, std::function<void()> releaseControls,
                         std::function<void()> leave, HudControls* controls, int canvasOrder) {
    PauseParts parts;
    GameObject& canvas = makeCanvas(s, "pause menu", canvasOrder);
    parts.canvas = &canvas;
    auto& menu = canvas.addComponent<PauseMenu>();
    parts.menu = &menu;
    PauseMenu* m = &menu;
    menu.drivingKeys = drivingKeys;
    menu.releaseControls = std::move(releaseControls);
    menu.leave = std::move(leave);
    menu.hud = controls;

    parts.pauseButton = &makeButton(
        s, "pause", &hud, at(kBottom, {-170, 24}, {84, 64}), "\u2016", [m] { m->pause(); }, uicolors::kButtonDark, 34);

    // A dim backdrop over the whole screen takes every click meant for the HUD.
    GameObject& panel = makeCanvasPanel(s, "pause panel", &canvas.transform(), stretch(0), {0, 0, 0, 0.55f}, false);
    menu.panel = &panel;
    GameObject& box = makeCanvasPanel(s, "box", &panel.transform(), at(kCenter, {0, 0}, {420, 380}));
    menu.box = &box;
    makeText(s, "title", &box.transform(), at(kTop, {0, -20}, {380, 70}), "\u2016", 54, uicolors::kAccent);
    GameObject& resume = makeButton(
        s, "resume", &box.transform(), at(kTop, {0, -100}, {340, 72}), "\u25B6", [m] { m->resume(); }, uicolors::kGood,
        40);
    (void)resume;
    // The three buttons are 86 apart and 72 high, which leaves 14 between them: -100, -186, -272.
    GameObject& options = makeButton(
        s, "options", &box.transform(), at(kTop, {0, -186}, {340, 72}), "options", [m] { m->showOptions(); },
        uicolors::kButton, 30);
    labelByKey(options, "options");
    GameObject& out = makeButton(
        s, "leave game", &box.transform(), at(kTop, {0, -272}, {340, 72}), "exit", [m] { m->leaveGame(); },
        uicolors::kBad, 30);
    labelByKey(out, "exit");

    // The options hang from the panel and not from the box, so hiding the box leaves them visible
    // while hiding the panel takes both away.
    GameObject& opts = makeCanvasPanel(s, "pause options", &panel.transform(), at(kCenter, {0, 0}, {900, 640}));
    menu.optionsPanel = &opts;
    Transform* o = &opts.transform();
    GameObject& sound =
        makeToggle(s, "gamesound", o, at(kTopLeft, {40, -30}, {400, 52}), "gamesound", true, [](bool on) {
            // The setting is stored if there is saved data, but the listener's volume changes
            // either way, silencing the music along with everything else.
            if (alldata* d = alldata::Instance) d->gamesound = on;
            AudioListener::setVolume(on ? 1.0f : 0.0f);
        });
    labelByKey(sound, "gamesound");
    menu.gameSoundToggle = sound.getComponent<Toggle>();
    GameObject& music =
        makeToggle(s, "backsound", o, at(kTopLeft, {40, -92}, {400, 52}), "backsound", true, [](bool on) {
            if (alldata* d = alldata::Instance) d->backsound = on;
            // Unlike the switch above, this one touches only the scene's music source, and does
            // nothing if that source or its clip is absent.
            if (AudioSource* a = sceneMusic(); a && a->clip) on ? a->play() : a->stop();
        });
    labelByKey(music, "backsound");
    menu.musicToggle = music.getComponent<Toggle>();
    GameObject& twoSide = makeToggle(
        s, "two side", o, at(kTopLeft, {470, -30}, {400, 52}),
        gameText(
            "Controls on both sides",
            "\u0627\u0644\u062A\u062D\u0643\u0645 \u0639\u0644\u0649 \u0627\u0644\u062C\u0627\u0646\u0628\u064A\u0646"),
        false,
        [controls](bool on) {
            if (controls) controls->setTwoSide(on);
        },
        24);
    menu.twoSideToggle = twoSide.getComponent<Toggle>();
    GameObject& autoAccel = makeToggle(
        s, "auto accelerate", o, at(kTopLeft, {470, -92}, {400, 52}),
        gameText("Accelerate by itself", "\u062A\u0633\u0627\u0631\u0639 \u062A\u0644\u0642\u0627\u0626\u064A"), false,
        [controls](bool on) {
            if (controls) controls->setAutoAccelerate(on);
        },
        24);
    menu.autoAccelToggle = autoAccel.getComponent<Toggle>();
    GameObject& keys = makeKeyOptions(s, o, at(kTopLeft, {40, -170}, {820, 250}), [controls] {
        if (controls) controls->reloadKeys();
    });
    menu.keyOptions = keys.getComponent<KeyOptions>();
    GameObject& ok = makeButton(
        s, "ok", o, at(kBottom, {0, 24}, {200, 64}), "ok", [m] { m->hideOptions(); }, uicolors::kButton, 30);
    labelByKey(ok, "ok");

    // Both are hidden only once filled, which matches a menu that starts unpaused.
    opts.setActive(false);
    panel.setActive(false);
    return parts;
}

}  // namespace mivrel
