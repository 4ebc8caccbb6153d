// The driving HUD's on-screen controls as the player sees them:
//  - the headlights button lights up while the lights are on, and the
//    camera button shows the distance preset in use;
//  - the touch controls (steering, pedals, handbrake, horn) hide once the
//    keyboard or a controller drives and come back on the first touch;
//  - two layouts: the standard one, and a two-side one for thumbs (big
//    steering on the left edge, big pedals on the right edge), with an
//    optional auto-accelerate (the car accelerates unless braking).
// The layout choices are kept in the settings store ("hud.twoside",
// "hud.autoaccel").
#pragma once

#include <functional>

#include "platform/input/input_bindings.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class SmoothLookAtMain;
class Text;
class UiImage;

class HudControls : public Behaviour {
public:
    static constexpr const char* kTwoSideKey = "hud.twoside";
    static constexpr const char* kAutoAccelKey = "hud.autoaccel";

    SmoothLookAtMain* camera = nullptr;   // whose car's lights and presets show
    GameObject* touchControls = nullptr;  // the group that hides
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* up = nullptr;
    GameObject* down = nullptr;
    GameObject* handbrake = nullptr;
    GameObject* horn = nullptr;
    UiImage* lightsImage = nullptr;
    Text* cameraLabel = nullptr;
    std::function<void()> accelerate;  // the pedal's operation (auto-accelerate)
    InputBindings* keys = nullptr;     // the HUD's keys and controller inputs
    InputBindings::Driving driving;    // what they call

    // The keys take up the layout stored now (after the player changed it).
    void reloadKeys();

    bool twoSide() const { return twoSide_; }
    bool autoAccelerate() const { return autoAccel_; }
    void setTwoSide(bool on);         // kept in the settings store
    void setAutoAccelerate(bool on);  // kept in the settings store
    // The brake pedal held (auto-accelerate waits while it is).
    void braking(bool held) { braking_ = held; }

    void start() override;
    void update() override;

private:
    void applyLayout();
    bool twoSide_ = false, autoAccel_ = false, braking_ = false;
    bool lightsShown_ = false;
    const Transform* driven_ = nullptr;  // the car the camera followed last frame
    int presetShown_ = -1;
};

}  // namespace mivrel
