// The race selection screen: a race or back to free ride, then one of the
// four tracks, then the next challenge of that track or the last one won,
// each with its prize. The choice goes to the track through the settings
// keys "racetype" and "loadingscene".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class cellect : public Behaviour {
public:
    GameObject* panel1 = nullptr;      // the race and free-ride buttons
    GameObject* panel2 = nullptr;      // the four track buttons
    GameObject* panel3 = nullptr;      // the two challenge buttons with their prizes
    GameObject* backbutton = nullptr;  // shown with the track panel
    std::vector<int32_t> track0prizes, track1prizes, track2prizes, track3prizes;
    Text* newprize = nullptr;
    Text* oldprize = nullptr;
    GameObject* oldchallangebutton = nullptr;
    GameObject* newchallangebutton = nullptr;
    Text* allscoretext = nullptr;

    void start() override;

    // Buttons.
    void racebutton();
    void track1button();
    void track2button();
    void track3button();
    void track4button();
    void back();
    void backmainmenu();
    void freeridebutton();
    void newchallenge();
    void lastchallenge();

    int onScreenTrack() const { return onscreentrack; }
    // "$ 1500 +".
    static std::string prizeText(int32_t prize);

private:
    void showTrack(int track);
    void refresh();
    void startRace();
    const std::vector<int32_t>& prizesOf(int track) const;

    int onscreentrack = 0;
};

}  // namespace mivrel
