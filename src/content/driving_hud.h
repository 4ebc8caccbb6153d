// The on-screen driving HUD every driving scene shares: steering left and
// right, pedal up and down, handbrake, headlights, camera distance, the
// speed readout, and the reload and leave buttons. The same driving
// operations are bound to the keyboard and a game controller.
//
// The HUD only calls what it is given: a driving scene hands it the chase
// camera's operations (which pass each call on to the car the camera
// follows) and its set-up script's buttons.
#pragma once

#include <functional>

#include "platform/scene/game_object.h"

namespace mivrel {

class HudControls;
class HudSpeedometer;
class InputBindings;
class PauseMenu;
class Scene;
class SmoothLookAtMain;
class Text;
class gamemanager;

// The driving operations in their press/release pairs: up and down are
// released by nothing2, right and left by nothing1, breakin by breakout.
struct DrivingControls {
    std::function<void()> up, down, nothing2;
    std::function<void()> right, left, nothing1;
    std::function<void()> breakin, breakout;
    std::function<void()> frontlights;
    std::function<void()> camposchange;
};

// The chase camera's driving operations; each passes the call on to the
// car the camera follows at the moment of the call.
DrivingControls cameraControls(SmoothLookAtMain& camera);

struct DrivingHudActions {
    DrivingControls drive;
    std::function<void()> reloadscene, goout;
    // The car on the controls back on its wheels on a road, and its horn
    // (left empty: those of the car the scene's chase camera follows).
    std::function<void()> recover;
    std::function<void(bool)> horn;
    // The speed of the car on the controls, in miles per hour.
    std::function<float()> speedMph;
};

// The chase camera's operations, the set-up script's reload and leave
// buttons, and the speed of the car the camera follows.
DrivingHudActions drivingHudActions(SmoothLookAtMain& camera, gamemanager& setup);

struct DrivingHud {
    GameObject* canvas = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* up = nullptr;
    GameObject* down = nullptr;
    GameObject* handbrake = nullptr;
    GameObject* lights = nullptr;
    GameObject* camera = nullptr;
    GameObject* reload = nullptr;
    GameObject* leave = nullptr;
    Text* speedText = nullptr;
    HudSpeedometer* speedometer = nullptr;
    InputBindings* bindings = nullptr;
    HudControls* controls = nullptr;  // control states, layouts, hiding
    GameObject* recover = nullptr;
    GameObject* horn = nullptr;
    GameObject* pause = nullptr;  // the pause button
    PauseMenu* pauseMenu = nullptr;
};

// Builds the HUD on a canvas of its own, drawn over the scene's 3D view.
DrivingHud makeDrivingHud(Scene& s, const DrivingHudActions& actions, int canvasOrder = 10);

}  // namespace mivrel
