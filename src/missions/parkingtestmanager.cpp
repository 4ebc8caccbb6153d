/*
 * Plays one parking level at a time: startparking switches on the stored level's object and raises
 * parkingteststatus, and the bay's sensor answers with parkingcardone or parkingcarhit, which both
 * lower it. A pass stores the next index in the settings, so the reloaded scene starts the next
 * level; after a hit it starts the same one.
 */
#include "missions/parkingtestmanager.h"

#include <algorithm>
#include <string>

#include "flow/imortalads.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/score.h"

namespace mivrel {

void parkingtestmanager::start() {
    if (imortalads::Instance) imortalads::Instance->runad();
}

int32_t parkingtestmanager::storedLevel() const {
    const int32_t stored = Engine::get().settings().getInt("parkingtestlevel", 0);
    // With no levels the size less 1 is -1; raising it to 0 keeps clamp's upper bound from falling
    // below its lower one. With 5 levels a stored 9 becomes 4.
    const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(levels.size()) - 1);
    return std::clamp(stored, 0, last);
}

void parkingtestmanager::showInfo(const char* text) {
    if (infotext) infotext->text = text;
    if (infopanel) infopanel->setActive(true);
}

void parkingtestmanager::startparking() {
    if (levels.empty()) return;
    curlvlv = storedLevel();
    if (GameObject* level = levels[static_cast<size_t>(curlvlv)]) level->setActive(true);
    parkingteststatus = true;
    showInfo("park your car");
}

void parkingtestmanager::parkingcardone() {
    if (auto* success = gameObject().getComponent<AudioSource>()) success->play();
    // The last level stores nothing new, so it is offered again.
    if (curlvlv < static_cast<int32_t>(levels.size()) - 1)
        Engine::get().settings().setInt("parkingtestlevel", curlvlv + 1);
    // curlvlv is still the level just played: index 0 pays 1000, index 3 pays 4000.
    const int32_t prize = curlvlv * 1000 + 1000;
    const std::string text = "well done +" + std::to_string(prize) + "$";
    if (infotext) infotext->text = text;
    if (alldata::Instance) addScore(alldata::Instance->allscore, prize);
    if (infopanel) infopanel->setActive(true);
    if (nextlvlbutton) nextlvlbutton->setActive(true);
    parkingteststatus = false;
}

void parkingtestmanager::parkingcarhit() {
    parkingteststatus = false;
    showInfo("parking test faild!");
    if (reloadbutton) reloadbutton->setActive(true);
}

void parkingtestmanager::reloadlevel() {
    if (alldata::Instance) alldata::Instance->save();
    Engine::get().settings().setString("loadingscene", "parkingtest");
    Engine::get().scenes().loadScene("loading");
}

}  // namespace mivrel
