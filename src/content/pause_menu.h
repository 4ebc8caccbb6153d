// Pause in a driving scene: Escape (or the controller's Start) opens a
// panel with resume, options and leave, and the game's clock stops; losing
// the window's focus or minimising it pauses too. Escape again closes the
// options first, then resumes. While paused the panel's backdrop covers the
// driving controls, the keys drive nothing, and the car's controls are let
// go (so it does not drive off on its own when play resumes). The options
// hold the sound switches, the HUD's layout and the driving keys.
#pragma once

#include <functional>

#include "platform/scene/behaviour.h"

namespace mivrel {

class HudControls;
class InputBindings;
class KeyOptions;
class Scene;
class Toggle;

class PauseMenu : public Behaviour {
public:
    GameObject* panel = nullptr;         // resume, options, leave
    GameObject* box = nullptr;           // resume, options and leave (hidden under the options)
    GameObject* optionsPanel = nullptr;  // the sound switches
    InputBindings* drivingKeys = nullptr;
    std::function<void()> releaseControls;  // steering, pedal and handbrake let go
    std::function<void()> leave;            // the scene's own leave button
    Toggle* gameSoundToggle = nullptr;
    Toggle* musicToggle = nullptr;
    Toggle* twoSideToggle = nullptr;
    Toggle* autoAccelToggle = nullptr;
    HudControls* hud = nullptr;
    KeyOptions* keyOptions = nullptr;

    bool paused() const { return paused_; }
    void pause();
    void resume();
    void showOptions();
    void hideOptions();
    void leaveGame();

    void update() override;
    void onDestroy() override;

private:
    bool paused_ = false;
};

struct PauseParts {
    GameObject* canvas = nullptr;
    GameObject* pauseButton = nullptr;  // on the driving HUD
    PauseMenu* menu = nullptr;
};

// The pause button (top middle of the HUD canvas `hud`) and the pause panel
// on a canvas of its own above it.
PauseParts makePauseMenu(Scene& s, Transform& hud, InputBindings* drivingKeys, std::function<void()> releaseControls,
                         std::function<void()> leave, HudControls* controls, int canvasOrder);

}  // namespace mivrel
