// "transitscene": the race result. Over the pit straight: the outcome, the
// prize counting up, the money after the payment, and the main menu and
// try-again buttons.
#include "racing/transitscene.h"
#include "content/race_backdrop.h"
#include "content/race_tables.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/ui_kit.h"
#include "language/textonlanguagechanger.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

// The translator component goes on the object that holds the label's text, not on the control
// itself; a control for which labelOf finds no text is left as it is.
void labelByKey(GameObject& control, const std::string& key) {
    if (Text* t = labelOf(control)) t->gameObject().addComponent<textonlanguagechanger>().whatami = key;
}

}  // namespace

void buildTransitScene(Scene& s) {
    makeRaceBackdrop(s);
    // Passing true gives the first source its music clip and adds the soundcontrol component.
    makeSoundObject(s, true);

    auto& result = s.createObject("transitscene").addComponent<transitscene>();
    result.track0prizes = racePrizes(0);
    result.track1prizes = racePrizes(1);
    result.track2prizes = racePrizes(2);
    result.track3prizes = racePrizes(3);

    GameObject& canvas = makeCanvas(s, "resultcanvas");
    Transform* root = &canvas.transform();
    GameObject& panel = makeCanvasPanel(s, "resultpanel", root, at(kCenter, {0, 40}, {640, 400}));
    Transform* p = &panel.transform();
    GameObject& status = makeText(s, "racestatustext", p, at(kTop, {0, -24}, {600, 100}), "", 80, uicolors::kAccent);
    status.getComponent<Text>()->bold = true;
    // The script gets the Text components themselves, here and for the prize and the money below,
    // so it can write to them without searching the scene by name.
    result.racestatustext = status.getComponent<Text>();
    labelByKey(makeText(s, "addedscore", p, at(kCenter, {0, 52}, {560, 46}), "added score : ", 28, uicolors::kTextDim),
               "addedscore");
    result.raceprize =
        makeText(s, "raceprize", p, at(kCenter, {0, 0}, {400, 64}), "0", 54, uicolors::kGood).getComponent<Text>();
    GameObject& money = makeCanvasPanel(s, "money", p, at(kBottom, {0, 34}, {320, 70}), uicolors::kButtonDark);
    makeImage(s, "coin", &money.transform(), at(kLeft, {18, 0}, {42, 42}), discTexture(), uicolors::kAccent);
    result.allscoretext = makeText(s, "allscoretext", &money.transform(), at(kLeft, {72, 0}, {236, 60}), "$ 0", 38,
                                   uicolors::kText, TextAlign::MiddleLeft)
                              .getComponent<Text>();

    // Both buttons hang from the canvas root, so they stay outside the panel. Their offsets of
    // -170 and 170 with a width of 300 leave a gap of 40 between them. The handlers refer to the
    // component itself, not to a local of this function, so they work for as long as that
    // component exists.
    labelByKey(makeButton(
                   s, "mainmenubutton", root, at(kBottom, {-170, 40}, {300, 90}), "main menu",
                   [&result] { result.mainmenu(); }, uicolors::kButton, 32),
               "mainmenu");
    GameObject& again = makeButton(
        s, "reloadbutton", root, at(kBottom, {170, 40}, {300, 90}), "Reload", [&result] { result.restartrace(); },
        uicolors::kButtonDark, 32);
    labelByKey(again, "relode");
    // Only this button is handed to the script, as a whole object rather than as its text.
    result.reloadbutton = &again;
}

}  // namespace mivrel
