// The loading screen: loads the scene named under "loadingscene" in the
// background while three dots appear one after another.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class AsyncLoad;

class loading : public Behaviour {
public:
    // Opened instead of a scene name that no scene answers to.
    static constexpr const char* kFallbackScene = "mainmenu";

    std::vector<GameObject*> dots;  // at least three; 0..2 are shown in turn

    void start() override;
    void update() override;

    float dotClock() const { return count; }

private:
    Task LoadYourAsyncScene();

    float count = 0;  // tenths of a second since the cycle began
    std::string loadingscene;
};

}  // namespace mivrel
