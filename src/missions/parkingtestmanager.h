// The parking test: a series of levels, each a parking bay somewhere in the
// car park. Start plays the stored level; stopping cleanly in its bay pays
// (level + 1) x 1000 and offers the next level; hitting the bay fails it.
// Either way the player goes on by reloading the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class parkingtestmanager : public Behaviour {
public:
    std::vector<GameObject*> levels;  // one object per level, each holding its bay; inactive in the scene
    bool parkingteststatus = false;   // a level is being played
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
    GameObject* reloadbutton = nullptr;   // shown when the level is failed
    GameObject* nextlvlbutton = nullptr;  // shown when the level is passed

    void start() override;

    // Buttons.
    void startparking();
    void reloadlevel();
    // Called by the bay's sensor.
    void parkingcardone();
    void parkingcarhit();

    // The level being played (tests and the HUD read it).
    int32_t currentLevel() const { return curlvlv; }
    // The stored level as a valid index of `levels`: a damaged or older
    // settings file may hold any number there.
    int32_t storedLevel() const;

private:
    void showInfo(const char* text);

    int32_t curlvlv = 0;
};

}  // namespace mivrel
