#include "flow/options.h"

#include "flow/clicksound.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_components.h"
#include "progress/alldata.h"

namespace mivrel {

void options::start() {
    alldata* data = alldata::Instance;
    if (!data) return;
    // Set quietly: showing the stored switches is no change by the player,
    // so it neither clicks nor writes the record.
    if (backsound) backsound->setIsOn(data->backsound, false);
    if (gamesound) gamesound->setIsOn(data->gamesound, false);
}

void options::optionclick() {
    if (optionspanel) optionspanel->setActive(!optionspanel->activeSelf());
    playClickSound();
}

void options::toggleclick(int toggleindex) {
    if (alldata* data = alldata::Instance) {
        if (toggleindex == 0 && backsound) data->backsound = backsound->isOn();
        if (toggleindex == 1 && gamesound) data->gamesound = gamesound->isOn();
    }
    playClickSound();
}

void options::okclick() {
    playClickSound();
    if (alldata* data = alldata::Instance) data->save();
    Engine::get().scenes().loadScene("mainmenu");
}

}  // namespace mivrel
