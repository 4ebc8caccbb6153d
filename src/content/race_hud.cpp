/*
 * Creates the race canvas and hands the parts that change to the rules and the standings as plain
 * pointers. The fixed labels are made and left alone; the lap number, the lap lights, the middle
 * text, the place and the two times are stored in `race` and `standings`, whose code can then
 * change them without searching the scene. Nothing is returned or kept here, so both components
 * have to exist before the call.
 */
#include "content/race_hud.h"

#include <string>

#include "content/ui_kit.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "racing/racestandings.h"
#include "racing/TrackOneRaceManager.h"

namespace mivrel {

void makeRaceHud(Scene& s, TrackOneRaceManager& race, RaceStandings& standings, int canvasOrder) {
    GameObject& canvas = makeCanvas(s, "race hud", canvasOrder);
    Transform* c = &canvas.transform();

    // Lap: "LAP 1 / 3" and three lights under it, below the reload and leave
    // buttons (the pause button has the top middle).
    GameObject& lapPanel = makeCanvasPanel(s, "lappanel", c, at(kTopLeft, {24, -104}, {250, 104}));
    Transform* lp = &lapPanel.transform();
    makeText(s, "laplabel", lp, at(kTopLeft, {18, -6}, {80, 50}), "LAP", 26, uicolors::kTextDim, TextAlign::MiddleLeft);
    GameObject& lapNum = makeText(s, "curlapnum", lp, at(kTop, {10, -4}, {60, 54}), "1", 44, uicolors::kAccent);
    lapNum.getComponent<Text>()->bold = true;
    race.curlapnum = lapNum.getComponent<Text>();
    // The total is fixed text and the loop below makes three lights; another lap count means
    // changing both.
    makeText(s, "laptotal", lp, at(kTopRight, {-18, -6}, {80, 50}), "/ 3", 26, uicolors::kTextDim,
             TextAlign::MiddleRight);
    for (int k = 0; k < 3; ++k) {
        // Offsets from the panel's middle, 50 apart: k = 0, 1, 2 gives x = -50, 0 and 50.
        const Vec2 where{-50.0f + 50.0f * float(k), 14};
        makeImage(s, "lapslot" + std::to_string(k), lp, at(kBottom, where, {30, 30}), discTexture(),
                  {0.25f, 0.27f, 0.32f, 1});
        // The lit disc lies exactly over the dark one and starts inactive, so an unlit lap still
        // shows its slot.
        GameObject& light = makeImage(s, "lapslight" + std::to_string(k), lp, at(kBottom, where, {30, 30}),
                                      discTexture(), uicolors::kGood);
        light.setActive(false);
        // Appended in slot order, so lapslight[k] covers slot k as long as the list was empty
        // before the call.
        race.lapslight.push_back(&light);
    }

    // The countdown and the outcome, big in the middle.
    GameObject& note = makeText(s, "notificationtext", c, at(kCenter, {0, 170}, {700, 150}), "5", 110, uicolors::kText);
    note.getComponent<Text>()->bold = true;
    note.getComponent<Text>()->shadow = true;
    race.notificationtext = note.getComponent<Text>();

    // Place and lap time, under the camera buttons on the right.
    GameObject& board = makeCanvasPanel(s, "standings", c, at(kTopRight, {-24, -104}, {264, 128}));
    Transform* b = &board.transform();
    makeText(s, "poslabel", b, at(kTopLeft, {16, -8}, {90, 50}), "POS", 24, uicolors::kTextDim, TextAlign::MiddleLeft);
    GameObject& pos = makeText(s, "position", b, at(kTopRight, {-16, -4}, {150, 56}), "-", 42, uicolors::kAccent,
                               TextAlign::MiddleRight);
    pos.getComponent<Text>()->bold = true;
    GameObject& lap = makeText(s, "laptime", b, at(kBottomLeft, {16, 30}, {232, 40}), "0:00.0", 28, uicolors::kText,
                               TextAlign::MiddleLeft);
    GameObject& best = makeText(s, "bestlap", b, at(kBottomLeft, {16, 4}, {232, 30}), "", 20, uicolors::kTextDim,
                                TextAlign::MiddleLeft);
    // The dash and the zero time set above stay until something writes to these texts.
    standings.positiontext = pos.getComponent<Text>();
    standings.laptimetext = lap.getComponent<Text>();
    standings.bestlaptext = best.getComponent<Text>();
}

}  // namespace mivrel
