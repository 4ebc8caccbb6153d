// What the three mission scenes (the parking test, the stunt course and the
// trucks test) share: the sky, the sound object, the ten player cars waiting
// at the start point with the set-up script, the chase camera, the driving
// HUD, and a canvas of their own over it with the info panel, the mission's
// buttons and the assist view's button.
#pragma once

#include <functional>
#include <string>

#include "content/cars.h"
#include "content/driving_hud.h"
#include "content/ui_kit.h"

namespace mivrel {

class Environment;
class SmoothLookAtMain;
class Text;
class TopDownAssist;
class gamemanager;

struct MissionBase {
    GameObject* sun = nullptr;
    Environment* environment = nullptr;
    gamemanager* setup = nullptr;
    GameObject* camera = nullptr;
    SmoothLookAtMain* chase = nullptr;
    Car cars[10];
};

// Sky, sun, sound object, the ten cars (inactive; the set-up brings in the
// active one at `start`, heading `yaw` degrees) and the chase camera behind
// the start point.
MissionBase makeMissionBase(Scene& s, Vec3 start, float yaw);

struct MissionUi {
    GameObject* canvas = nullptr;
    GameObject* infopanel = nullptr;  // hides itself 4 s after it shows
    Text* infotext = nullptr;
    InputBindings* keys = nullptr;  // the mission's own keys
};

// The mission's canvas, drawn over the driving HUD, with the info panel
// across the top.
MissionUi makeMissionUi(Scene& s);

// A button of the mission's canvas: the click sound, then `onClick`. A
// non-empty `languageKey` labels it from the language table.
GameObject& makeMissionButton(Scene& s, MissionUi& ui, const std::string& name, UiPlace place, const std::string& label,
                              const std::string& languageKey, std::function<void()> onClick,
                              Color color = uicolors::kButton, int fontSize = 30);

// A text over the 3D view (clock, count) on a small dark plate.
Text& makeMissionReadout(Scene& s, MissionUi& ui, const std::string& name, UiPlace place, const std::string& caption);

// The assist view on the mission's camera, with its button (under the
// camera-distance buttons), its key, T, and the controller's left shoulder.
TopDownAssist& makeAssistView(Scene& s, MissionBase& base, MissionUi& ui);

}  // namespace mivrel
