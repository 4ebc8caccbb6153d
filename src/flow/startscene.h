// The start-up scene's script: sends the player to the main menu through
// the loading screen before the first frame.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class startscene : public Behaviour {
public:
    void start() override;
};

}  // namespace mivrel
