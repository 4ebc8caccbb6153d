// "cellectscene": the race selection. Over the pit straight: the money at
// the top left; first a race or free ride, then the four tracks (each with
// the challenges won on it), then the new and the last challenge of the
// track with their prizes.
#include <string>

#include "content/race_backdrop.h"
#include "content/race_tables.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/ui_kit.h"
#include "language/textonlanguagechanger.h"
#include "platform/scene/scene.h"
#include "progress/alldata.h"
#include "racing/cellect.h"

namespace mivrel {

namespace {

// The language component goes on the text's own object, which for a button is not the button
// itself. A control without a label is left as it is.
void labelByKey(GameObject& control, const std::string& key) {
    if (Text* t = labelOf(control)) t->gameObject().addComponent<textonlanguagechanger>().whatami = key;
}

// Shows "won / 6" under a track button as the screen starts.
class TrackProgressLabel : public Behaviour {
public:
    Text* text = nullptr;
    int track = 0;
    // With no saved data, or a list too short for this track, the count stays 0. The clamp keeps
    // the label in range: with six challenges, a stored 9 shows as "6 / 6" and a stored -1 as "0 /
    // 6".
    void start() override {
        int won = 0;
        if (alldata::Instance && size_t(track) < alldata::Instance->raceprogress.size())
            won = std::clamp<int32_t>(alldata::Instance->raceprogress[size_t(track)], 0, kChallengesPerTrack);
        if (text) text->text = std::to_string(won) + " / " + std::to_string(kChallengesPerTrack);
    }
};

}  // namespace

void buildCellectScene(Scene& s) {
    makeRaceBackdrop(s);
    makeSoundObject(s, true);

    // Made before the controls, because the button callbacks and the assignments below all refer
    // to it. The callbacks hold a reference to this component, so it must live as long as the
    // buttons do.
    auto& sel = s.createObject("cellect").addComponent<cellect>();
    // The prize tables count tracks from 0, while the track button methods count from 1:
    // track0prizes belongs with track1button.
    sel.track0prizes = racePrizes(0);
    sel.track1prizes = racePrizes(1);
    sel.track2prizes = racePrizes(2);
    sel.track3prizes = racePrizes(3);

    GameObject& canvas = makeCanvas(s, "cellectcanvas");
    Transform* root = &canvas.transform();

    // Inside the 270 wide panel the coin ends at 58 and the text runs from 72 to 258, so a longer
    // score has little room to grow.
    GameObject& scorePanel = makeCanvasPanel(s, "scorepanel", root, at(kTopLeft, {24, -24}, {270, 68}));
    makeImage(s, "coin", &scorePanel.transform(), at(kLeft, {16, 0}, {42, 42}), discTexture(), uicolors::kAccent);
    sel.allscoretext = makeText(s, "allscoretext", &scorePanel.transform(), at(kLeft, {72, 0}, {186, 60}), "0", 36,
                                uicolors::kText, TextAlign::MiddleLeft)
                           .getComponent<Text>();
    GameObject& title = makeText(s, "title", root, at(kTop, {0, -28}, {640, 70}), "Choose a Race", 48);
    title.getComponent<Text>()->shadow = true;
    labelByKey(title, "chooserace");
    labelByKey(makeButton(
                   s, "backmainmenu", root, at(kTopRight, {-24, -24}, {180, 64}), "exit",
                   [&sel] { sel.backmainmenu(); }, uicolors::kButtonDark, 26),
               "exit");

    // First panel: a race, or back to free ride.
    GameObject& p1 = makeCanvasPanel(s, "panel1", root, at(kCenter, {0, -30}, {640, 250}));
    labelByKey(makeButton(
                   s, "racebutton", &p1.transform(), at(kLeft, {30, 0}, {280, 150}), "Choose a Race",
                   [&sel] { sel.racebutton(); }, uicolors::kButton, 32),
               "chooserace");
    labelByKey(makeButton(
                   s, "freeridebutton", &p1.transform(), at(kRight, {-30, 0}, {280, 150}), "Free Ride",
                   [&sel] { sel.freeridebutton(); }, uicolors::kGood, 32),
               "freeride");
    // This panel stays active and is the first choice on show. It covers heights from -155 to 95
    // about the middle, overlapping both later panels, so it should not be visible together with
    // either.
    sel.panel1 = &p1;

    // Track panel.
    GameObject& p2 = makeCanvasPanel(s, "panel2", root, at(kCenter, {0, 90}, {1000, 190}));
    for (int t = 0; t < kRaceTracks; ++t) {
        // Centres at -375, -125, 125 and 375. Buttons 220 wide leave gaps of 30 between them and
        // 15 at the panel's ends; a fifth track would not fit this spacing.
        const float x = -375.0f + 250.0f * float(t);
        GameObject& b = makeButton(
            s, "track" + std::to_string(t + 1) + "button", &p2.transform(), at(kCenter, {x, 16}, {220, 110}),
            "Track " + std::to_string(t + 1),
            [&sel, t] {
                // t is captured by value, since the loop variable is gone by the time of a click.
                // The last branch takes every index from 3 up, so another track needs its own
                // branch here.
                if (t == 0) sel.track1button();
                else if (t == 1) sel.track2button();
                else if (t == 2) sel.track3button();
                else sel.track4button();
            },
            uicolors::kButton, 30);
        labelByKey(b, "track" + std::to_string(t + 1));
        GameObject& won = makeText(s, "won" + std::to_string(t + 1), &p2.transform(), at(kCenter, {x, -62}, {220, 36}),
                                   "", 24, uicolors::kAccent);
        auto& label = won.addComponent<TrackProgressLabel>();
        label.text = won.getComponent<Text>();
        label.track = t;
    }
    // Hidden only once its children are built. Panels 2 and 3 can show together: this one ends at
    // -5 and the challenge panel begins at -50.
    p2.setActive(false);
    sel.panel2 = &p2;

    // Challenge panel.
    GameObject& p3 = makeCanvasPanel(s, "panel3", root, at(kCenter, {0, -150}, {700, 200}));
    GameObject& nb = makeButton(
        s, "newchallangebutton", &p3.transform(), at(kLeft, {30, 20}, {300, 100}), "New Challenge",
        [&sel] { sel.newchallenge(); }, uicolors::kGood, 30);
    labelByKey(nb, "newchallenge");
    // Blank until a prize is written through the pointer kept in sel. The text shares the button's
    // left edge and width, and sits 12 units below it.
    sel.newprize =
        makeText(s, "newprize", &p3.transform(), at(kBottomLeft, {30, 14}, {300, 44}), "", 30, uicolors::kAccent)
            .getComponent<Text>();
    GameObject& ob = makeButton(
        s, "oldchallangebutton", &p3.transform(), at(kRight, {-30, 20}, {300, 100}), "Last Challange",
        [&sel] { sel.lastchallenge(); }, uicolors::kButtonDark, 30);
    labelByKey(ob, "lastchallenge");
    sel.oldprize =
        makeText(s, "oldprize", &p3.transform(), at(kBottomRight, {-30, 14}, {300, 44}), "", 30, uicolors::kAccent)
            .getComponent<Text>();
    // These two are kept as whole objects, unlike the prize texts, where sel holds the Text
    // component.
    sel.newchallangebutton = &nb;
    sel.oldchallangebutton = &ob;
    p3.setActive(false);
    sel.panel3 = &p3;

    GameObject& back = makeButton(
        s, "backbutton", root, at(kBottomLeft, {24, 24}, {120, 64}), "\u25C0", [&sel] { sel.back(); },
        uicolors::kButtonDark, 34);
    // Starts hidden like panels 2 and 3, as there is no earlier step to return to from the first
    // panel; leaving the screen is the exit button's work.
    back.setActive(false);
    sel.backbutton = &back;
}

}  // namespace mivrel
