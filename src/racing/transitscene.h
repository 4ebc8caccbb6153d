// The race result screen: reads which track and challenge were raced and
// whether the player won; a win pays the challenge's prize into the money
// and, for a new challenge, counts the challenge as won on the track. The
// prize counts up on screen; the player goes back to the main menu or, after
// a loss, tries the same race again. Both buttons save the progress.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class transitscene : public Behaviour {
public:
    std::vector<int32_t> track0prizes, track1prizes, track2prizes, track3prizes;
    Text* racestatustext = nullptr;
    Text* raceprize = nullptr;
    GameObject* reloadbutton = nullptr;
    Text* allscoretext = nullptr;

    void start() override;
    void update() override;

    // Buttons.
    void mainmenu();
    void restartrace();

    int trackNum() const { return tracknum; }
    int raceStatus() const { return racestatus; }
    int challenge() const { return chalangenum; }
    int32_t prizeValue() const { return prizevalue; }
    int32_t shownCount() const { return count; }

private:
    int tracknum = 0;
    int racestatus = 0;
    int chalangenum = 0;
    int32_t prizevalue = 0;
    int32_t count = 0;
};

}  // namespace mivrel
