// The options panel of the main menu: the music and game-sound switches of
// the progress record, shown as two toggles, and OK, which saves the record
// and reopens the main menu so its soundcontrol applies them.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class Toggle;

class options : public Behaviour {
public:
    Toggle* backsound = nullptr;         // the music switch
    Toggle* gamesound = nullptr;         // the game-sound switch
    GameObject* optionspanel = nullptr;  // holds the two toggles and the OK button

    void start() override;

    void optionclick();
    // 0: the music toggle, 1: the game-sound toggle (the toggles call this
    // with their own index when the player changes them).
    void toggleclick(int toggleindex);
    void okclick();
};

}  // namespace mivrel
