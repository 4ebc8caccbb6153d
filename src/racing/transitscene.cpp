/*
 * Settles a finished race once, in start, and afterwards only animates the result. start reads the
 * track, outcome and challenge from the settings, looks up the prize and changes the progress and
 * money in alldata. update leaves those alone and just raises the shown number towards prizevalue.
 * Both buttons save before they load another scene.
 */
#include "racing/transitscene.h"

#include <algorithm>
#include <string>

#include "flow/clicksound.h"
#include "flow/imortalads.h"
#include "language/multiLang.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"

namespace mivrel {

namespace {

std::string lang(const std::string& key) { return multiLang::instace ? multiLang::instace->Lang(key) : key; }

}  // namespace

void transitscene::start() {
    SettingsStore& settings = Engine::get().settings();
    tracknum = settings.getInt("lastracetrack", 0);
    racestatus = settings.getInt("lastracestatus", 0);
    chalangenum = settings.getInt("chalangenum", 0);

    // A track or challenge number from a damaged settings file pays nothing.
    const std::vector<int32_t>* prizes = nullptr;
    switch (tracknum) {
        case 0: prizes = &track0prizes; break;
        case 1: prizes = &track1prizes; break;
        case 2: prizes = &track2prizes; break;
        case 3: prizes = &track3prizes; break;
        default: break;
    }
    prizevalue = 0;
    // chalangenum can be -1: gamemanager stores the progress minus one for a repeat race, so a
    // track with no wins yet gives -1 and a prize of 0.
    if (prizes && chalangenum >= 0 && size_t(chalangenum) < prizes->size()) prizevalue = (*prizes)[size_t(chalangenum)];

    alldata* data = alldata::Instance;
    if (racestatus == 1) {
        // A missing "racetype" reads as 1 here, a repeat race, so it raises no progress.
        if (data && settings.getInt("racetype", 1) == 0 && tracknum >= 0 &&
            size_t(tracknum) < data->raceprogress.size()) {
            // A new challenge won counts on the track, up to all six.
            int32_t& progress = data->raceprogress[size_t(tracknum)];
            // A negative record is lifted to 0 before counting: -4 becomes 1, 5 becomes 6, and 6
            // stays.
            if (progress < 6) progress = std::max(progress, 0) + 1;
        }
        if (data) data->allscore += prizevalue;
        if (racestatustext) racestatustext->text = lang("won");
        if (reloadbutton) reloadbutton->setActive(false);
    } else {
        if (racestatustext) racestatustext->text = lang("lost");
    }
    if (allscoretext) allscoretext->text = "$ " + std::to_string(data ? data->allscore : 0);
    if (imortalads::Instance) imortalads::Instance->runad();
}

void transitscene::update() {
    // Adds 500 a frame, capped at the prize: 1200 shows as 500, 1000, 1200 and then holds. The
    // 64-bit sum cannot overflow near the top of int32_t.
    if (racestatus == 1) count = int32_t(std::min<int64_t>(int64_t(count) + 500, prizevalue));
    else count = 0;
    if (raceprize) raceprize->text = std::to_string(count);
}

void transitscene::mainmenu() {
    playClickSound();
    saveandload::save();
    Engine::get().scenes().loadScene("mainmenu");
}

void transitscene::restartrace() {
    playClickSound();
    saveandload::save();
    static const char* const kTracks[4] = {"track1", "track2", "track3", "track4"};
    if (tracknum >= 0 && tracknum <= 3) Engine::get().scenes().loadScene(kTracks[tracknum]);
}

}  // namespace mivrel
