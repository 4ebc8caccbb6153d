// Puts the chase camera behind the player's car before the scene's first
// frame, wherever the set-up placed the car (the start point or a return
// point across the city), so the camera does not sweep over the city to it.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class SmoothLookAtMain;
class gamemanager;

class ChaseCameraStart : public Behaviour {
public:
    gamemanager* setup = nullptr;
    SmoothLookAtMain* chase = nullptr;

    // After every awake: the set-up has placed the car by then.
    void start() override;
};

}  // namespace mivrel
