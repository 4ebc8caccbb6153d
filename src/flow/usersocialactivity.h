// The rate and share buttons: rate opens the game's page in the store;
// share captures the screen and offers the picture, with a line about the
// game, to the other apps of the device.
#pragma once

#include <string>

#include "platform/scene/behaviour.h"

namespace mivrel {

class usersocialactivity : public Behaviour {
public:
    void ratenow();
    void sharenow();

private:
    Task shareScreenshot(std::string destination);
};

}  // namespace mivrel
