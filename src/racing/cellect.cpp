/*
 * Turns presses on the race menu into settings keys and a scene change. The track buttons go
 * through showTrack, which stores the choice in onscreentrack; refresh and startRace both read it
 * back, so a challenge button pressed without a track press would race track 0. Scene changes all
 * pass through toLoading, which records the destination before switching to the "loading" scene.
 */
#include "racing/cellect.h"

#include <algorithm>
#include <string>

#include "flow/clicksound.h"
#include "flow/imortalads.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"

namespace mivrel {

namespace {

void setShown(GameObject* g, bool on) {
    if (g) g->setActive(on);
}

// Challenges won on a track. A damaged record may hold anything here; the
// screen reads it as 0..6 and never indexes past a prize table.
int32_t progressOf(int track) {
    if (!alldata::Instance) return 0;
    const auto& p = alldata::Instance->raceprogress;
    if (track < 0 || size_t(track) >= p.size()) return 0;
    return std::clamp<int32_t>(p[size_t(track)], 0, 6);
}

void toLoading(const std::string& scene) {
    Engine::get().settings().setString("loadingscene", scene);
    Engine::get().scenes().loadScene("loading");
}

}  // namespace

std::string cellect::prizeText(int32_t prize) { return "$ " + std::to_string(prize) + " +"; }

void cellect::start() {
    if (allscoretext && alldata::Instance) allscoretext->text = std::to_string(alldata::Instance->allscore);
    if (imortalads::Instance) imortalads::Instance->runad();
}

void cellect::racebutton() {
    playClickSound();
    setShown(panel1, false);
    setShown(panel2, true);
    setShown(backbutton, true);
}

void cellect::track1button() { showTrack(0); }
void cellect::track2button() { showTrack(1); }
void cellect::track3button() { showTrack(2); }
void cellect::track4button() { showTrack(3); }

void cellect::showTrack(int track) {
    playClickSound();
    setShown(panel3, true);
    onscreentrack = track;
    refresh();
}

const std::vector<int32_t>& cellect::prizesOf(int track) const {
    switch (track) {
        case 1: return track1prizes;
        case 2: return track2prizes;
        case 3: return track3prizes;
        default: return track0prizes;
    }
}

void cellect::refresh() {
    const int32_t p = progressOf(onscreentrack);
    const std::vector<int32_t>& prizes = prizesOf(onscreentrack);
    // A track whose prize table is too short shows 0 instead of reading past its end.
    auto prize = [&](int32_t n) { return n >= 0 && size_t(n) < prizes.size() ? prizes[size_t(n)] : 0; };
    // p is both the count won and the index of the next challenge: with p = 2 the new button shows
    // prizes[2] and the old one prizes[1]. At 0 there is nothing to repeat and at 6 nothing new,
    // so that button is hidden.
    setShown(oldchallangebutton, p > 0);
    setShown(newchallangebutton, p < 6);
    if (p < 6 && newprize) newprize->text = prizeText(prize(p));
    if (p > 0 && oldprize) oldprize->text = prizeText(prize(p - 1));
}

void cellect::back() {
    playClickSound();
    setShown(panel1, true);
    setShown(panel2, false);
    setShown(panel3, false);
    setShown(backbutton, false);
}

void cellect::backmainmenu() {
    playClickSound();
    toLoading("freeride1");
}

void cellect::freeridebutton() {
    playClickSound();
    toLoading("freeride1");
}

void cellect::newchallenge() {
    playClickSound();
    Engine::get().settings().setInt("racetype", 0);
    startRace();
}

void cellect::lastchallenge() {
    playClickSound();
    // gamemanager reads any value but 0 as the repeat race with up to four opponents; transitscene
    // then still pays a win's prize but leaves the track's progress as it is.
    Engine::get().settings().setInt("racetype", 1);
    startRace();
}

void cellect::startRace() {
    static const char* const kTracks[4] = {"track1", "track2", "track3", "track4"};
    toLoading(kTracks[onscreentrack & 3]);
}

}  // namespace mivrel
